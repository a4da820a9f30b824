#!/usr/bin/env bash
# Encodes the NB-IoT RRC messages of rrc_messages.erl.in in unaligned PER with Erlang's asn1
# application (Debian package erlang-asn1), run as a black box on the 3GPP ASN.1 beside the
# repository (../shared/asn1, or $ASN1_DIR), amended in a temporary copy as the table generator
# amends it. Writes rrc_encodings.txt: one line per message, "<name> <pdu> <hex>". Needs
# erlang-asn1 and patch only to regenerate.
#   ethergram/rrc/tests/data/make_rrc_encodings.sh
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
asn1=${ASN1_DIR:-$here/../../../../../shared/asn1}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$asn1/eutra-rrc-r14.asn" "$work/EUTRA-RRC-Definitions.asn"
cp "$asn1/nbiot-rrc-r14.asn" "$work/NBIOT-RRC-Definitions.asn"
patch -s "$work/NBIOT-RRC-Definitions.asn" < "$asn1/nbiot-rrc-r14-v1480.diff"
cd "$work"
erl -noshell -eval '
[ok = asn1ct:compile(M, [uper, maps, noobj]) ||
   M <- ["EUTRA-RRC-Definitions", "NBIOT-RRC-Definitions"]],
[{ok, _} = compile:file(M, [report]) || M <- ["EUTRA-RRC-Definitions", "NBIOT-RRC-Definitions"]],
{ok, Tokens, _} = erl_scan:string(binary_to_list(element(2, file:read_file("'"$here"'/rrc_messages.erl.in")))),
{ok, Exprs} = erl_parse:parse_exprs(Tokens),
erl_eval:exprs(Exprs, []).' >/dev/null
{
  echo "# unaligned PER encodings by Erlang/OTP asn1 ($(dpkg-query -W -f='${Package} ${Version}' erlang-asn1)),"
  echo "# made by make_rrc_encodings.sh from rrc_messages.erl.in and the 3GPP ASN.1 (TS 36.331 V14.7.0); do not edit"
  cat out.txt
} > "$here/rrc_encodings.txt"
echo "wrote $here/rrc_encodings.txt ($(grep -vc '^#' "$here/rrc_encodings.txt") messages)"
