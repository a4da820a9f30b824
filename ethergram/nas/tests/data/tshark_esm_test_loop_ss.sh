#!/usr/bin/env bash
# Reads the hand-built messages of esm_test_loop_ss_messages.txt with tshark (a black box:
# Debian's tshark) and writes what it found to esm_test_loop_ss_tshark.txt, one line per message,
# ';' between fields, ',' between repeats:
#   message type (ESM, test-loop or SS), EPS bearer identity, procedure transaction identity,
#   ESM cause, linked EPS bearer identity, APN, PDN IPv4 address, QCI, TFT operation code,
#   packet filter identifiers, PCO protocol/container identifiers, user data container,
#   notification indicator, test loop mode, mode A UL PDCP SDU sizes, mode A DRB identities,
#   mode B IP PDU delay, mode G/H repetitions, mode G/H uplink data delay, SS component types,
#   SS invoke IDs, SS operation/error codes, SS cause value, SS version indicator.
# ESM and test-loop messages go through the NAS-EPS dissector, SS messages (protocol
# discriminator 0xB) through the DTAP dissector.
#   ethergram/nas/tests/data/tshark_esm_test_loop_ss.sh
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Two pcaps of link type 147 (user 0), one message a packet: SS messages and all others.
python3 - "$here/esm_test_loop_ss_messages.txt" "$work" <<'PY'
import struct, sys
src, work = sys.argv[1], sys.argv[2]
files = {name: open(f"{work}/{name}.pcap", "wb") for name in ("nas", "ss")}
for f in files.values():
    f.write(struct.pack("<IHHiIII", 0xA1B2C3D4, 2, 4, 0, 0, 65535, 147))
with open(f"{work}/order", "w") as order:
    for line in open(src):
        line = line.strip()
        if not line or line.startswith("#"):
            continue
        data = bytes.fromhex(line.split(None, 1)[1])
        name = "ss" if data[0] & 0x0F == 0x0B else "nas"
        order.write(name + "\n")
        files[name].write(struct.pack("<IIII", 0, 0, len(data), len(data)) + data)
for f in files.values():
    f.close()
PY

fields=(
  -e nas_eps.nas_msg_esm_type -e gsm_a.dtap.msg_tp_type -e gsm_a.dtap.msg_ss_type
  -e nas_eps.bearer_id -e nas_eps.esm.proc_trans_id -e nas_eps.esm.cause
  -e nas_eps.esm.linked_bearer_id -e gsm_a.gm.sm.apn -e nas_eps.esm.pdn_ipv4 -e nas_eps.esm.qci
  -e gsm_a.gm.sm.tft.op_code -e gsm_a.gm.sm.tft.pkt_flt_id -e gsm_a.gm.sm.pco_pid
  -e nas_eps.esm.user_data_cont -e nas_eps.esm.notif_ind
  -e gsm_a.dtap.epc.ue_tl_mode -e gsm_a.dtap.epc.ue_tl_a_ul_sdu_size -e gsm_a.dtap.epc.ue_tl_a_drb
  -e gsm_a.dtap.epc.ue_tl_b_ip_pdu_delay -e gsm_a.dtap.epc.ue_tl_gh_repetitions
  -e gsm_a.dtap.epc.ue_tl_gh_ul_data_delay
  -e gsm_map.old.Component -e gsm_old.invokeID -e gsm_old.localValue -e gsm_a.dtap.cause
  -e gsm_a.dtap.ss_version_indicator
)
read_with() {  # pcap, dissector
  tshark -r "$1" -n -o "uat:user_dlts:\"User 0 (DLT=147)\",\"$2\",\"0\",\"\",\"0\",\"\"" \
    -T fields -E separator=';' -E aggregator=',' "${fields[@]}" 2>/dev/null
}
read_with "$work/nas.pcap" nas-eps_plain > "$work/nas.txt"
read_with "$work/ss.pcap" gsm_a_dtap > "$work/ss.txt"

# Back into the order of the message file.
python3 - "$work" "$here/esm_test_loop_ss_tshark.txt" <<'PY'
import sys
work, dst = sys.argv[1], sys.argv[2]
readings = {name: open(f"{work}/{name}.txt").read().splitlines() for name in ("nas", "ss")}
with open(dst, "w") as out:
    for name in open(f"{work}/order").read().split():
        out.write(readings[name].pop(0) + "\n")
PY
echo "tshark $(tshark --version 2>/dev/null | head -1 | awk '{print $3}'): $(wc -l < "$here/esm_test_loop_ss_tshark.txt") messages"
