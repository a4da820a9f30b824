#!/usr/bin/env bash
# Encodes LPP messages (TS 36.355) in unaligned PER with Erlang's asn1 application (Debian package
# erlang-asn1), run as a black box on the 3GPP ASN.1 beside the repository (../shared/asn1, or
# $ASN1_DIR). Writes lpp_encodings.txt: one line per message, "<name> <pdu> <hex>", PDU 9 for the
# message types the embedded form carries, 10 for those of the pointer-linked form. The values
# are those that lpp_decoded_tree_test.cpp expects to see in the trees. Extension addition
# groups ([[ ]]) are given in the encoder's 'ExtAddGroupN' form (N counting the groups of their
# SEQUENCE). Needs erlang-asn1 only to regenerate.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
asn1=${ASN1_DIR:-$here/../../../../../shared/asn1}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$asn1/lpp-r14.asn" "$work/LPP-PDU-Definitions.asn"
cd "$work"
erl -noshell -eval '
ok = asn1ct:compile("LPP-PDU-Definitions", [uper, maps, noobj]),
{ok, _} = compile:file("LPP-PDU-Definitions", [report]),
LPP = '"'"'LPP-PDU-Definitions'"'"',
Msg = fun(Body) -> #{transactionID => #{initiator => locationServer, transactionNumber => 3},
                     endTransaction => false, '"'"'lpp-MessageBody'"'"' => {c1, Body}} end,
R9 = fun(Type, Ies) -> {Type, #{criticalExtensions => {c1, Ies}}} end,
Values = [
  {request_location, 9, Msg(R9(requestLocationInformation,
     {'"'"'requestLocationInformation-r9'"'"', #{
        commonIEsRequestLocationInformation => #{
           locationInformationType => locationMeasurementsRequired,
           periodicalReporting => #{reportingAmount => ra8, reportingInterval => ri16},
           qos => #{verticalCoordinateRequest => false, velocityRequest => true,
                    responseTime => #{time => 30}},
           '"'"'ExtAddGroup1'"'"' => #{'"'"'messageSizeLimitNB-r14'"'"' =>
              #{'"'"'measurementLimit-r14'"'"' => 300}},
           '"'"'ExtAddGroup2'"'"' => #{'"'"'segmentationInfo-r14'"'"' => noMoreMessages}},
        '"'"'otdoa-RequestLocationInformation'"'"' => #{assistanceAvailability => true,
           '"'"'ExtAddGroup1'"'"' => #{'"'"'multipathRSTD-r14'"'"' => requested,
                                   '"'"'maxNoOfRSTDmeas-r14'"'"' => 32}},
        '"'"'ecid-RequestLocationInformation'"'"' => #{requestedMeasurements => <<2#101:3>>}}}))},
  {abort, 9, Msg(R9(abort, {'"'"'abort-r9'"'"', #{
     commonIEsAbort => #{abortCause => targetDeviceAbort},
     '"'"'epdu-Abort'"'"' => [#{'"'"'ePDU-Identifier'"'"' => #{'"'"'ePDU-ID'"'"' => 256,
                                                 '"'"'ePDU-Name'"'"' => "oma"},
                          '"'"'ePDU-Body'"'"' => <<16#0A, 16#FF, 16#03>>}]}}))},
  {error, 9, Msg({error, {'"'"'error-r9'"'"', #{commonIEsError => #{errorCause => epduError}}}})},
  {provide_capabilities, 10, Msg(R9(provideCapabilities, {'"'"'provideCapabilities-r9'"'"', #{
     '"'"'otdoa-ProvideCapabilities'"'"' => #{'"'"'otdoa-Mode'"'"' => <<2#11:2>>,
        supportedBandListEUTRA => [#{bandEUTRA => 20}, #{bandEUTRA => 8}],
        '"'"'numberOfRXantennas-r14'"'"' => rx1},
     '"'"'ecid-ProvideCapabilities'"'"' => #{'"'"'ecid-MeasSupported'"'"' => <<2#110:3>>}}}))},
  {provide_assistance, 10, Msg(R9(provideAssistanceData, {'"'"'provideAssistanceData-r9'"'"', #{
     '"'"'otdoa-ProvideAssistanceData'"'"' => #{
        '"'"'otdoa-ReferenceCellInfo'"'"' => #{physCellId => 5, cpLength => normal,
           prsInfo => #{'"'"'prs-Bandwidth'"'"' => n25, '"'"'prs-ConfigurationIndex'"'"' => 4095,
              '"'"'numDL-Frames'"'"' => '"'"'sf-4'"'"',
              '"'"'prs-MutingInfo-r9'"'"' => {'"'"'po1024-v1420'"'"',
                 list_to_binary([I * 2 || I <- lists:seq(0, 127)])}}},
        '"'"'otdoa-NeighbourCellInfo'"'"' => [[#{physCellId => 11, expectedRSTD => 8192,
                                           '"'"'expectedRSTD-Uncertainty'"'"' => 1023},
                                         #{physCellId => 12, expectedRSTD => 0,
                                           '"'"'expectedRSTD-Uncertainty'"'"' => 0}],
                                        [#{physCellId => 503, expectedRSTD => 16383,
                                           '"'"'expectedRSTD-Uncertainty'"'"' => 5}]]}}}))}
],
Lines = [begin
    {ok, Bytes} = LPP:encode('"'"'LPP-Message'"'"', Value),
    io_lib:format("~s ~b ~s~n", [Name, Pdu, binary:encode_hex(Bytes)])
  end || {Name, Pdu, Value} <- Values],
ok = file:write_file("out.txt", Lines),
halt().' >/dev/null
{
  echo "# unaligned PER encodings by Erlang/OTP asn1 ($(dpkg-query -W -f='${Package} ${Version}' erlang-asn1)),"
  echo "# made by make_lpp_encodings.sh from the 3GPP ASN.1 (TS 36.355 V14.7.0); do not edit"
  cat out.txt
} > "$here/lpp_encodings.txt"
echo "wrote $here/lpp_encodings.txt"
