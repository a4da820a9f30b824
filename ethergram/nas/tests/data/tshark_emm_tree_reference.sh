#!/usr/bin/env bash
# Reads the EMM messages of emm_tree_messages.txt with tshark's plain NAS-EPS dissector (a black
# box: Debian's tshark) and writes what it found to emm_tree_tshark.txt, one line per message,
# ';' between fields, ',' between repeats:
#   EMM type; security header type; M-TMSI; EMM cause; TACs; GPRS timer values; GPRS timer 2
#   values; GPRS timer 3 values; NAS key set identifier; IMSI; sequence number; short sequence
#   number; service type; uplink detach type; downlink detach type
# The library's test compares the key values of its trees with this reading. The EMM
# INFORMATION messages of network_name_messages.txt go the same way into
# network_names_tshark.txt: the network names tshark decodes, in message order, joined by ','.
#   ethergram/nas/tests/data/tshark_emm_tree_reference.sh
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Reads the messages of file $1 (one a packet of link type 147, user 0, as text2pcap's
# offset-and-bytes dump) with the fields that follow into file $2.
read_messages() {
  local messages=$1 reading=$2
  shift 2
  grep -v '^#' "$here/$messages" | grep -v '^$' | cut -d' ' -f2- |
    sed 's/^/000000 /' > "$work/nas.txt"
  text2pcap -q -l 147 "$work/nas.txt" "$work/nas.pcap"
  tshark -r "$work/nas.pcap" -n \
    -o 'uat:user_dlts:"User 0 (DLT=147)","nas-eps_plain","0","","0",""' \
    -T fields -E separator=';' -E aggregator=',' "$@" > "$here/$reading" 2>/dev/null
  echo "tshark $(tshark --version | head -1 | awk '{print $3}'): $(wc -l < "$here/$reading") messages in $reading"
}

read_messages emm_tree_messages.txt emm_tree_tshark.txt \
  -e nas_eps.nas_msg_emm_type -e nas_eps.security_header_type -e nas_eps.emm.m_tmsi \
  -e nas_eps.emm.cause -e nas_eps.emm.tai_tac -e gsm_a.gm.gmm.gprs_timer_value \
  -e gsm_a.gm.gmm.gprs_timer2_value -e gsm_a.gm.gmm.gprs_timer3_value \
  -e nas_eps.emm.nas_key_set_id -e e212.imsi -e nas_eps.seq_no -e nas_eps.seq_no_short \
  -e nas_eps.emm.service_type -e nas_eps.emm.detach_type_ul -e nas_eps.emm.detach_type_dl
read_messages network_name_messages.txt network_names_tshark.txt -e gsm_a.dtap.text_string
