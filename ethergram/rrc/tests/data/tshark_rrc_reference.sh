#!/usr/bin/env bash
# Reads the messages of rrc_encodings.txt with tshark's NB-IoT RRC dissectors (a black box:
# Debian's tshark) and writes the values it found to rrc_tshark.txt, one line per message and
# field: "<message> <field> <values>", values in message order joined by ','; numbers in decimal,
# octets in hex as tshark prints them. The tree test compares the trees' values with these.
#   ethergram/rrc/tests/data/tshark_rrc_reference.sh
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fields=(schedulingInfoSIB1_r13 systemInfoValueTag_r13 mmec m_TMSI IMSI_Digit
  extendedWaitTime_r13 extendedWaitTime_CPdata_r14 nextHopChainingCount_r13 dl_NAS_MAC
  carrierFreq_r13 indexToMidPRB_r13 p0_UE_NPUSCH_r13 drx_StartOffset_r13 releaseCause_r13
  resumeIdentity_r13 resumeID_r13 randomValue cipheringAlgorithm integrityProtAlgorithm
  dedicatedInfoNAS_r13 DedicatedInfoNAS c_RNTI physCellId shortMAC_I shortResumeMAC_I_r13 establishmentCause_r13
  resumeCause_r13 reestablishmentCause_r13 selectedPLMN_Identity_r13 MCC_MNC_Digit mmegi
  dcn_ID_r14 nrsrpResult_r14 nrsrqResult_r14 band_r13 accessStratumRelease_r13 maxCID_r13
  drb_Identity_r13 DRB_Identity eps_BearerIdentity_r13 rrc_TransactionIdentifier priority_r13
  ue_Capability_ContainerExt_r14 q_RxLevMin_r13 s_NonIntraSearch_r13 s_IntraSearchP_r13
  delta_RxLevMin_v1350 s_IntraSearchP_v1360 t300_r13 t311_r13 PhysCellId MBMS_SAI_r11
  FreqBandIndicator_NB_r13 indexToMidPRB_r14 dl_CarrierIndex_r14 sc_mcch_Offset_r14
  onDurationTimerSCPTM_r14 drx_InactivityTimerSCPTM_r14 sf32 sf8192 npdcch_CarrierIndex_r14
  pagingWeightAnchor_r14 nprach_ProbabilityAnchor_r14)
dissectors=(lte-rrc.bcch.bch.nb lte-rrc.bcch.dl.sch.nb lte-rrc.pcch.nb lte-rrc.dl.ccch.nb lte-rrc.dl.dcch.nb
  lte-rrc.ul.ccch.nb lte-rrc.ul.dcch.nb)

: > "$work/out.txt"
for pdu in 0 1 2 3 4 5 6; do
  # A pcap of link type 147 (user 0) holding the messages of one PDU, one a packet.
  python3 - "$here/rrc_encodings.txt" "$pdu" "$work/msg.pcap" "$work/names.txt" <<'PY'
import struct, sys
src, pdu, dst, names = sys.argv[1], sys.argv[2], sys.argv[3], sys.argv[4]
with open(dst, "wb") as out, open(names, "w") as listed:
    out.write(struct.pack("<IHHiIII", 0xA1B2C3D4, 2, 4, 0, 0, 65535, 147))
    for line in open(src):
        if line.startswith("#") or not line.strip():
            continue
        name, number, hex_text = line.split()
        if number != pdu:
            continue
        data = bytes.fromhex(hex_text)
        out.write(struct.pack("<IIII", 0, 0, len(data), len(data)) + data)
        listed.write(name + "\n")
PY
  args=()
  for f in "${fields[@]}"; do args+=(-e "lte-rrc.$f"); done
  tshark -r "$work/msg.pcap" -n \
    -o "uat:user_dlts:\"User 0 (DLT=147)\",\"${dissectors[$pdu]}\",\"0\",\"\",\"0\",\"\"" \
    -T fields -E separator=/t -E aggregator=, "${args[@]}" 2>/dev/null |
    paste "$work/names.txt" - |
    awk -F'\t' -v fields="${fields[*]}" '
      BEGIN { n = split(fields, name, " ") }
      { for (i = 1; i <= n; ++i) if ($(i + 1) != "") print $1, "lte-rrc." name[i], $(i + 1) }' \
    >> "$work/out.txt"
done
{
  echo "# tshark $(tshark --version 2>/dev/null | head -1 | awk '{print $3}') reading of rrc_encodings.txt,"
  echo "# made by tshark_rrc_reference.sh; do not edit"
  cat "$work/out.txt"
} > "$here/rrc_tshark.txt"
echo "wrote $here/rrc_tshark.txt ($(grep -vc '^#' "$here/rrc_tshark.txt") values)"
