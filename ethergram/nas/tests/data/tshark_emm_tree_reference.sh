#!/usr/bin/env bash
# Reads the EMM messages of emm_tree_messages.txt with tshark's plain NAS-EPS dissector (a black
# box: Debian's tshark) and writes what it found to emm_tree_tshark.txt, one line per message,
# ';' between fields, ',' between repeats:
#   EMM type; security header type; M-TMSI; EMM cause; TACs; GPRS timer values; GPRS timer 2
#   values; GPRS timer 3 values; NAS key set identifier; IMSI; sequence number; short sequence
#   number; service type; uplink detach type; downlink detach type
# The library's test compares the key values of its trees with this reading.
#   ethergram/nas/tests/data/tshark_emm_tree_reference.sh
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# One message a packet of link type 147 (user 0), as text2pcap's offset-and-bytes dump.
grep -v '^#' "$here/emm_tree_messages.txt" | grep -v '^$' | cut -d' ' -f2- |
  sed 's/^/000000 /' > "$work/nas.txt"
text2pcap -q -l 147 "$work/nas.txt" "$work/nas.pcap"

tshark -r "$work/nas.pcap" -n \
  -o 'uat:user_dlts:"User 0 (DLT=147)","nas-eps_plain","0","","0",""' \
  -T fields -E separator=';' -E aggregator=',' \
  -e nas_eps.nas_msg_emm_type -e nas_eps.security_header_type -e nas_eps.emm.m_tmsi \
  -e nas_eps.emm.cause -e nas_eps.emm.tai_tac -e gsm_a.gm.gmm.gprs_timer_value \
  -e gsm_a.gm.gmm.gprs_timer2_value -e gsm_a.gm.gmm.gprs_timer3_value \
  -e nas_eps.emm.nas_key_set_id -e e212.imsi -e nas_eps.seq_no -e nas_eps.seq_no_short \
  -e nas_eps.emm.service_type -e nas_eps.emm.detach_type_ul -e nas_eps.emm.detach_type_dl \
  > "$here/emm_tree_tshark.txt" 2>/dev/null
echo "tshark $(tshark --version | head -1 | awk '{print $3}'): $(wc -l < "$here/emm_tree_tshark.txt") messages"
