#!/usr/bin/env bash
# Encodes one value of each LCS operation in BER with Erlang's asn1 application (Debian package
# erlang-asn1), run as a black box on the operations' 3GPP ASN.1 (TS 24.080 SS-DataTypes with
# the TS 29.002 MAP modules it imports), and writes lcs_encodings.txt: one line per value,
# "<name> <operation number> <hex>". The values are those that ber_outside_reference_test.cpp
# expects to read back. Needs erlang-asn1 and the ASN.1 folder only to regenerate:
#   make_lcs_encodings.sh <folder with lcs-ss.asn and lcs-map-29002/>
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
asn1=${1:?usage: make_lcs_encodings.sh <asn1 folder>}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$asn1"/lcs-map-29002/*.asn "$work/"
cp "$asn1/lcs-ss.asn" "$work/SS-DataTypes.asn"
cd "$work"
ls MAP-*.asn SS-DataTypes.asn > Lcs.set.asn
erl -noshell -eval '
ok = asn1ct:compile("Lcs.set.asn", [ber, maps, noobj]),
{ok, _} = compile:file("Lcs", [binary_dir, {outdir, "."}, report]),
QoS = #{'"'"'horizontal-accuracy'"'"' => <<16#12>>, verticalCoordinateRequest => '"'"'NULL'"'"',
        '"'"'vertical-accuracy'"'"' => <<16#34>>,
        responseTime => #{responseTimeCategory => delaytolerant},
        extensionContainer => #{'"'"'pcs-Extensions'"'"' => #{}}, velocityRequest => '"'"'NULL'"'"'},
Values = [
  {molr_arg, 0, '"'"'LCS-MOLRArg'"'"', #{'"'"'molr-Type'"'"' => periodicEvent,
     locationMethod => assistedGANSS, '"'"'lcs-QoS'"'"' => QoS,
     lcsClientExternalID => #{externalAddress => <<16#91, 16#64, 16#10>>},
     '"'"'mlc-Number'"'"' => <<16#91, 16#21, 16#43, 16#65>>, gpsAssistanceData => <<1, 2, 3>>,
     supportedGADShapes => <<2#1010101:7>>, lcsServiceTypeID => 23, ageOfLocationInfo => 300,
     locationType => #{locationEstimateType => activateDeferredLocation,
                       deferredLocationEventType => <<2#00001:5>>},
     pseudonymIndicator => '"'"'NULL'"'"', '"'"'h-gmlc-address'"'"' => <<10, 0, 0, 1, 2>>,
     locationEstimate => <<16#90, 1, 2, 3, 4, 5, 6>>, velocityEstimate => <<0, 1, 2, 3>>,
     referenceNumber => <<16#7F>>,
     periodicLDRInfo => #{reportingAmount => 10, reportingInterval => 8639999},
     locationUpdateRequest => '"'"'NULL'"'"', sequenceNumber => 1000,
     terminationCause => uETermination, '"'"'mo-lrShortCircuit'"'"' => '"'"'NULL'"'"',
     ganssAssistanceData => <<9, 8, 7>>,
     multiplePositioningProtocolPDUs => [<<1, 2, 3>>, <<>>, <<16#FF>>],
     locationInfo => <<1:1>>}},
  {molr_res, 1, '"'"'LCS-MOLRRes'"'"', #{locationEstimate => <<16#10, 1, 2, 3, 4, 5, 6>>,
     decipheringKeys => list_to_binary(lists:seq(1, 15)),
     '"'"'add-LocationEstimate'"'"' => list_to_binary(lists:seq(1, 91)),
     velocityEstimate => <<1, 2, 3, 4, 5, 6, 7>>, referenceNumber => <<3>>,
     '"'"'h-gmlc-address'"'"' => list_to_binary(lists:seq(1, 17)),
     '"'"'mo-lrShortCircuit'"'"' => '"'"'NULL'"'"',
     reportingPLMNList => #{'"'"'plmn-ListPrioritized'"'"' => '"'"'NULL'"'"',
        '"'"'plmn-List'"'"' => [
          #{'"'"'plmn-Id'"'"' => <<16#62, 16#F2, 16#10>>, '"'"'ran-Technology'"'"' => umts,
            '"'"'ran-PeriodicLocationSupport'"'"' => '"'"'NULL'"'"'},
          #{'"'"'plmn-Id'"'"' => <<16#13, 16#00, 16#14>>}]}}},
  {notification_arg, 2, '"'"'LocationNotificationArg'"'"', #{
     notificationType => '"'"'notifyAndVerify-LocationAllowedIfNoResponse'"'"',
     locationType => #{locationEstimateType => currentOrLastKnownLocation},
     lcsClientExternalID => #{externalAddress => <<16#91, 16#33>>,
        extensionContainer => #{privateExtensionList => [#{extId => {1, 2, 826, 0, 1}}],
                                '"'"'pcs-Extensions'"'"' => #{}}},
     lcsClientName => #{dataCodingScheme => <<16#0F>>, nameString => <<"hello">>,
                        '"'"'lcs-FormatIndicator'"'"' => url},
     lcsRequestorID => #{dataCodingScheme => <<16#0F>>, requestorIDString => <<"rq">>,
                         '"'"'lcs-FormatIndicator'"'"' => msisdn},
     lcsCodeword => #{dataCodingScheme => <<16#0F>>, lcsCodewordString => <<"cw">>},
     lcsServiceTypeID => 5, deferredLocationExt => <<1:1>>}},
  {notification_res, 3, '"'"'LocationNotificationRes'"'"',
     #{verificationResponse => permissionGranted}},
  {cancellation_arg, 4, '"'"'LCS-PeriodicLocationCancellationArg'"'"',
     #{referenceNumber => <<5>>, '"'"'h-gmlc-address'"'"' => <<1, 2, 3, 4, 5>>}},
  {invoke_arg, 5, '"'"'LCS-PeriodicTriggeredInvokeArg'"'"', #{referenceNumber => <<9>>,
     '"'"'h-gmlc-address'"'"' => <<1, 2, 3, 4, 5, 6>>,
     qoS => #{'"'"'horizontal-accuracy'"'"' => <<16#20>>},
     reportingPLMNList => #{'"'"'plmn-List'"'"' => [
        #{'"'"'plmn-Id'"'"' => <<16#62, 16#F2, 16#20>>, '"'"'ran-Technology'"'"' => gsm}]},
     periodicLocation => #{periodicLDRInfo => #{reportingAmount => 1, reportingInterval => 60}},
     areaEventReporting => #{deferredLocationEventType => <<2#01:2>>,
        areaList => [
          #{areaType => trackingArea, areaIdentification => <<16#62, 16#F2, 16#10, 16#12, 16#34>>},
          #{areaType => ecgi, areaIdentification => <<16#62, 16#F2, 16#10, 1, 2, 3, 4>>}],
        occurrenceInfo => multipleTimeEvent, intervalTime => 32767, maximumInterval => 86400,
        samplingInterval => 3600, duration => 8640000, locationInfo => <<16#80000001:32>>},
     motionEventReporting => #{linearDistance => 10000, occurrenceInfo => oneTimeEvent,
        intervalTime => 1, maximumInterval => 1, samplingInterval => 1, duration => 1,
        locationInfo => <<1:1>>}}},
  {invoke_res, 6, '"'"'LCS-PeriodicTriggeredInvokeRes'"'"', #{}}
],
Lines = [begin
    {ok, Bytes} = '"'"'Lcs'"'"':encode(Type, Value),
    io_lib:format("~s ~b ~s~n", [Name, Op, binary:encode_hex(Bytes)])
  end || {Name, Op, Type, Value} <- Values],
ok = file:write_file("out.txt", Lines),
halt().' >/dev/null
{
  echo "# BER encodings by Erlang/OTP asn1 ($(dpkg-query -W -f='${Package} ${Version}' erlang-asn1)),"
  echo "# made by make_lcs_encodings.sh from TS 24.080 SS-DataTypes and the TS 29.002 modules; do not edit"
  cat out.txt
} > "$here/lcs_encodings.txt"
echo "wrote $here/lcs_encodings.txt"
