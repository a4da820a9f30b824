#!/usr/bin/env bash
# Reads the hand-built messages of nas_reference_messages.txt with tshark's plain NAS-EPS dissector
# (a black box: Debian's tshark) and writes what it found to nas_reference_tshark.txt, one line
# per message: EMM type, ESM type, M-TMSI, APN, EMM cause, ESM cause, TACs (';' between fields,
# ',' between repeats, decimal for numbers). The NAS codec's test compares its own reading.
#   tracelens/capture/nas/tests/data/tshark_nas_reference.sh
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# A pcap of link type 147 (user 0), one message a packet.
python3 - "$here/nas_reference_messages.txt" "$work/nas.pcap" <<'PY'
import struct, sys
src, dst = sys.argv[1], sys.argv[2]
with open(dst, "wb") as out:
    out.write(struct.pack("<IHHiIII", 0xA1B2C3D4, 2, 4, 0, 0, 65535, 147))
    for line in open(src):
        line = line.strip()
        if not line or line.startswith("#"):
            continue
        data = bytes.fromhex(line.split(None, 1)[1])
        out.write(struct.pack("<IIII", 0, 0, len(data), len(data)) + data)
PY

tshark -r "$work/nas.pcap" -n \
  -o 'uat:user_dlts:"User 0 (DLT=147)","nas-eps_plain","0","","0",""' \
  -T fields -E separator=';' -E aggregator=',' \
  -e nas_eps.nas_msg_emm_type -e nas_eps.nas_msg_esm_type -e nas_eps.emm.m_tmsi \
  -e gsm_a.gm.sm.apn -e nas_eps.emm.cause -e nas_eps.esm.cause -e nas_eps.emm.tai_tac \
  > "$here/nas_reference_tshark.txt" 2>/dev/null
echo "tshark $(tshark --version | head -1 | awk '{print $3}'): $(wc -l < "$here/nas_reference_tshark.txt") messages"
