#!/usr/bin/env bash
# Encodes messages of the NB-IoT RRC and LPP PDUs in unaligned PER with Erlang's asn1
# application (Debian package erlang-asn1), run as a black box on the 3GPP ASN.1 beside the
# repository (../shared/asn1, or $ASN1_DIR), amended in a temporary copy as the generator
# amends it. Writes library_encodings.txt: one line per message, "<name> <pdu> <hex>". The
# values are those that library_outside_reference_test.cpp expects to read back. Needs
# erlang-asn1 and patch only to regenerate.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
asn1=${ASN1_DIR:-$here/../../../../shared/asn1}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$asn1/eutra-rrc-r14.asn" "$work/EUTRA-RRC-Definitions.asn"
cp "$asn1/nbiot-rrc-r14.asn" "$work/NBIOT-RRC-Definitions.asn"
patch -s "$work/NBIOT-RRC-Definitions.asn" < "$asn1/nbiot-rrc-r14-v1480.diff"
cp "$asn1/lpp-r14.asn" "$work/LPP-PDU-Definitions.asn"
cd "$work"
erl -noshell -eval '
[ok = asn1ct:compile(M, [uper, maps, noobj]) ||
   M <- ["EUTRA-RRC-Definitions", "NBIOT-RRC-Definitions", "LPP-PDU-Definitions"]],
[{ok, _} = compile:file(M, [report]) ||
   M <- ["EUTRA-RRC-Definitions", "NBIOT-RRC-Definitions", "LPP-PDU-Definitions"]],
NB = '"'"'NBIOT-RRC-Definitions'"'"', LPP = '"'"'LPP-PDU-Definitions'"'"',
CapExt = #{'"'"'ue-Category-NB-r14'"'"' => nb2,
   '"'"'rf-Parameters-v1430'"'"' => #{'"'"'powerClassNB-14dBm-r14'"'"' => supported},
   nonCriticalExtension => #{'"'"'phyLayerParameters-v1440'"'"' =>
       #{'"'"'interferenceRandomisation-r14'"'"' => supported},
     nonCriticalExtension => #{lateNonCriticalExtension => <<16#A5, 16#5A>>}}},
{ok, CapExtBytes} = NB:encode('"'"'UE-Capability-NB-Ext-r14-IEs'"'"', CapExt),
Ecid = #{'"'"'ecid-SignalMeasurementInformation'"'"' => #{
   '"'"'primaryCellMeasuredResults'"'"' => #{physCellId => 301, arfcnEUTRA => 6300,
       '"'"'rsrp-Result'"'"' => 55},
   measuredResultsList => [#{physCellId => 7, arfcnEUTRA => 65535, '"'"'rsrq-Result'"'"' => 34},
                           #{physCellId => 503, arfcnEUTRA => 0}]}},
Values = [
  {mib, 0, NB, '"'"'BCCH-BCH-Message-NB'"'"', #{message => #{
     '"'"'systemFrameNumber-MSB-r13'"'"' => <<9:4>>, '"'"'hyperSFN-LSB-r13'"'"' => <<2:2>>,
     '"'"'schedulingInfoSIB1-r13'"'"' => 11, '"'"'systemInfoValueTag-r13'"'"' => 7,
     '"'"'ab-Enabled-r13'"'"' => true,
     '"'"'operationModeInfo-r13'"'"' => {'"'"'guardband-r13'"'"',
        #{'"'"'rasterOffset-r13'"'"' => khz2dot5, spare => <<0:3>>}},
     spare => <<0:11>>}}},
  {si_sib15, 1, NB, '"'"'BCCH-DL-SCH-Message-NB'"'"', #{message => {c1,
     {'"'"'systemInformation-r13'"'"', #{criticalExtensions => {'"'"'systemInformation-r13'"'"',
       #{'"'"'sib-TypeAndInfo-r13'"'"' => [
          {'"'"'sib15-v1430'"'"', #{'"'"'mbms-SAI-IntraFreq-r14'"'"' => [5, 65535]}},
          {'"'"'sib16-r13'"'"', #{'"'"'timeInfo-r11'"'"' => #{'"'"'timeInfoUTC-r11'"'"' => 16#123456789A,
              '"'"'leapSeconds-r11'"'"' => -100}}}]}}}}}}},
  {paging, 2, NB, '"'"'PCCH-Message-NB'"'"', #{message => {c1, {'"'"'paging-r13'"'"', #{
     '"'"'pagingRecordList-r13'"'"' => [
        #{'"'"'ue-Identity-r13'"'"' => {'"'"'s-TMSI'"'"', #{mmec => <<16#12:8>>, '"'"'m-TMSI'"'"' => <<16#89ABCDEF:32>>}}},
        #{'"'"'ue-Identity-r13'"'"' => {imsi, [0,0,1,0,1,0,1,2,3,4,5,6,7,8,9]}}],
     '"'"'systemInfoModification-eDRX-r13'"'"' => true}}}}},
  {connection_setup, 3, NB, '"'"'DL-CCCH-Message-NB'"'"', #{message => {c1,
     {'"'"'rrcConnectionSetup-r13'"'"', #{'"'"'rrc-TransactionIdentifier'"'"' => 2,
       criticalExtensions => {c1, {'"'"'rrcConnectionSetup-r13'"'"', #{
         '"'"'radioResourceConfigDedicated-r13'"'"' => #{
            '"'"'mac-MainConfig-r13'"'"' => {'"'"'defaultValue-r13'"'"', '"'"'NULL'"'"'}},
         lateNonCriticalExtension => <<1, 2, 3>>}}}}}}}},
  {connection_release, 4, NB, '"'"'DL-DCCH-Message-NB'"'"', #{message => {c1,
     {'"'"'rrcConnectionRelease-r13'"'"', #{'"'"'rrc-TransactionIdentifier'"'"' => 1,
       criticalExtensions => {c1, {'"'"'rrcConnectionRelease-r13'"'"', #{
         '"'"'releaseCause-r13'"'"' => '"'"'rrc-Suspend'"'"',
         '"'"'resumeIdentity-r13'"'"' => <<16#0123456789:40>>,
         '"'"'extendedWaitTime-r13'"'"' => 1800}}}}}}}},
  {connection_request, 5, NB, '"'"'UL-CCCH-Message-NB'"'"', #{message => {c1,
     {'"'"'rrcConnectionRequest-r13'"'"', #{criticalExtensions => {'"'"'rrcConnectionRequest-r13'"'"', #{
       '"'"'ue-Identity-r13'"'"' => {randomValue, <<16#FEDCBA9876:40>>},
       '"'"'establishmentCause-r13'"'"' => '"'"'mo-Data'"'"',
       '"'"'multiToneSupport-r13'"'"' => true,
       '"'"'earlyContentionResolution-r14'"'"' => true,
       '"'"'cqi-NPDCCH-r14'"'"' => '"'"'candidateRep-L'"'"', spare => <<0:17>>}}}}}}},
  {capability_information, 6, NB, '"'"'UL-DCCH-Message-NB'"'"', #{message => {c1,
     {'"'"'ueCapabilityInformation-r13'"'"', #{'"'"'rrc-TransactionIdentifier'"'"' => 3,
       criticalExtensions => {'"'"'ueCapabilityInformation-r13'"'"', #{
         '"'"'ue-Capability-r13'"'"' => #{'"'"'accessStratumRelease-r13'"'"' => rel14,
            '"'"'ue-Category-NB-r13'"'"' => nb1,
            '"'"'phyLayerParameters-r13'"'"' => #{'"'"'multiTone-r13'"'"' => supported},
            '"'"'rf-Parameters-r13'"'"' => #{'"'"'supportedBandList-r13'"'"' =>
               [#{'"'"'band-r13'"'"' => 20}, #{'"'"'band-r13'"'"' => 8, '"'"'powerClassNB-20dBm-r13'"'"' => supported}]}},
         '"'"'ue-RadioPagingInfo-r13'"'"' => #{'"'"'ue-Category-NB-r13'"'"' => nb1},
         nonCriticalExtension => #{'"'"'ue-Capability-ContainerExt-r14'"'"' => CapExtBytes}}}}}}}},
  {scptm_configuration, 7, NB, '"'"'SC-MCCH-Message-NB'"'"', #{message => {c1,
     {'"'"'scptmConfiguration-r14'"'"', #{'"'"'sc-mtch-InfoList-r14'"'"' => [#{
        '"'"'sc-mtch-CarrierConfig-r14'"'"' => {'"'"'dl-CarrierIndex-r14'"'"', 3},
        '"'"'mbmsSessionInfo-r14'"'"' => #{'"'"'tmgi-r13'"'"' => #{
            '"'"'plmn-Id-r9'"'"' => {'"'"'plmn-Index-r9'"'"', 2}, '"'"'serviceId-r9'"'"' => <<1, 2, 3>>},
          '"'"'sessionId-r13'"'"' => <<9>>},
        '"'"'g-RNTI-r14'"'"' => <<16#BEEF:16>>,
        '"'"'npdcch-NPDSCH-MaxTBS-SC-MTCH-r14'"'"' => n2536,
        '"'"'npdcch-NumRepetitions-SC-MTCH-r14'"'"' => r2048,
        '"'"'npdcch-StartSF-SC-MTCH-r14'"'"' => v4,
        '"'"'npdcch-Offset-SC-MTCH-r14'"'"' => sevenEighth}]}}}}},
  {capability_extension, 8, NB, '"'"'UE-Capability-NB-Ext-r14-IEs'"'"', CapExt},
  {request_capabilities, 9, LPP, '"'"'LPP-Message'"'"', #{
     transactionID => #{initiator => locationServer, transactionNumber => 5},
     endTransaction => false, sequenceNumber => 200,
     '"'"'lpp-MessageBody'"'"' => {c1, {requestCapabilities, #{criticalExtensions => {c1,
        {'"'"'requestCapabilities-r9'"'"', #{
           commonIEsRequestCapabilities => #{},
           '"'"'otdoa-RequestCapabilities'"'"' => #{},
           '"'"'ecid-RequestCapabilities'"'"' => #{}}}}}}}}},
  {provide_location, 10, LPP, '"'"'LPP-Message'"'"', #{
     transactionID => #{initiator => targetDevice, transactionNumber => 9},
     endTransaction => true,
     acknowledgement => #{ackRequested => true, ackIndicator => 17},
     '"'"'lpp-MessageBody'"'"' => {c1, {provideLocationInformation, #{criticalExtensions => {c1,
        {'"'"'provideLocationInformation-r9'"'"', #{
           '"'"'ecid-ProvideLocationInformation'"'"' => Ecid}}}}}}}},
  {provide_location_gnss, 10, LPP, '"'"'LPP-Message'"'"', #{endTransaction => false,
     '"'"'lpp-MessageBody'"'"' => {c1, {provideLocationInformation, #{criticalExtensions => {c1,
        {'"'"'provideLocationInformation-r9'"'"', #{
           '"'"'a-gnss-ProvideLocationInformation'"'"' => #{'"'"'gnss-Error'"'"' =>
              {targetDeviceErrorCauses, #{cause => assistanceDataMissing,
                                          adrMeasurementsNotPossible => '"'"'NULL'"'"'}}},
           '"'"'ecid-ProvideLocationInformation'"'"' => Ecid}}}}}}}},
  {request_capabilities_rel13, 9, LPP, '"'"'LPP-Message'"'"', #{endTransaction => false,
     '"'"'lpp-MessageBody'"'"' => {c1, {requestCapabilities, #{criticalExtensions => {c1,
        {'"'"'requestCapabilities-r9'"'"', #{'"'"'ecid-RequestCapabilities'"'"' => #{},
           '"'"'ExtAddGroup1'"'"' => #{'"'"'sensor-RequestCapabilities-r13'"'"' => #{},
                              '"'"'wlan-RequestCapabilities-r13'"'"' => #{}}}}}}}}}},
  {request_assistance_epdu, 10, LPP, '"'"'LPP-Message'"'"', #{endTransaction => false,
     sequenceNumber => 3,
     '"'"'lpp-MessageBody'"'"' => {c1, {requestAssistanceData, #{criticalExtensions => {c1,
        {'"'"'requestAssistanceData-r9'"'"', #{
           commonIEsRequestAssistanceData => #{primaryCellID => #{mcc => [2, 6, 2],
              mnc => [0, 1], cellidentity => <<16#ABCDEF1:28>>}},
           '"'"'epdu-RequestAssistanceData'"'"' => [
              #{'"'"'ePDU-Identifier'"'"' => #{'"'"'ePDU-ID'"'"' => 7, '"'"'ePDU-Name'"'"' => "VendorPositioning"},
                '"'"'ePDU-Body'"'"' => <<1, 2, 3>>},
              #{'"'"'ePDU-Identifier'"'"' => #{'"'"'ePDU-ID'"'"' => 256},
                '"'"'ePDU-Body'"'"' => <<>>}]}}}}}}}}
],
Lines = [begin
    {ok, Bytes} = Mod:encode(Type, Value),
    io_lib:format("~s ~b ~s~n", [Name, Pdu, binary:encode_hex(Bytes)])
  end || {Name, Pdu, Mod, Type, Value} <- Values],
ok = file:write_file("out.txt", Lines),
halt().' >/dev/null
{
  echo "# unaligned PER encodings by Erlang/OTP asn1 ($(dpkg-query -W -f='${Package} ${Version}' erlang-asn1)),"
  echo "# made by make_library_encodings.sh from the 3GPP ASN.1 (TS 36.331, TS 36.355 V14.7.0); do not edit"
  cat out.txt
} > "$here/library_encodings.txt"
echo "wrote $here/library_encodings.txt"
