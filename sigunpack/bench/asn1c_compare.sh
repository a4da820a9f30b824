#!/usr/bin/env bash
# Times an independent unaligned-PER decoder on the corpus of `scripts/bench per`: asn1c (Debian
# package asn1c, run as a black box) compiles the same 3GPP ASN.1 (../shared/asn1 beside the
# repository, or $ASN1_DIR, amended in a temporary copy as the generator amends it) into C in a
# temporary folder, which is built with -O2 and run on tests/data/library_encodings.txt. Prints
# each message's rate and the "asn1c decodes/s" and "asn1c MB/s" totals over the corpus. Nothing
# it generates is kept.
# usage: sigunpack/bench/asn1c_compare.sh [seconds per message, default 1]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
asn1=${ASN1_DIR:-$here/../../../shared/asn1}
seconds=${1:-1}
corpus=$here/../tests/data/library_encodings.txt
for tool in asn1c patch cc python3; do
  command -v "$tool" >/dev/null || { echo "asn1c_compare: $tool is missing" >&2; exit 1; }
done
[ -r "$asn1/nbiot-rrc-r14.asn" ] || { echo "asn1c_compare: no ASN.1 in $asn1" >&2; exit 1; }
work=$(mktemp -d /tmp/asn1c_compare.XXXXXX)
trap 'rm -rf "$work"' EXIT
cp "$asn1/eutra-rrc-r14.asn" "$asn1/nbiot-rrc-r14.asn" "$asn1/lpp-r14.asn" "$work/"
patch -s "$work/nbiot-rrc-r14.asn" < "$asn1/nbiot-rrc-r14-v1480.diff"

# The C files that the root types need: the roots' own files and, transitively, every file
# whose header one of them includes (generated types and asn1c's support code alike).
sources_for() {
  python3 - "$@" <<'EOF'
import os, re, sys
folder, roots = sys.argv[1], sys.argv[2:]
include = re.compile(r'#include\s+[<"]([^">]+)\.h[">]')
todo, seen = list(roots), set()
while todo:
    base = todo.pop()
    if base in seen:
        continue
    seen.add(base)
    for ext in (".h", ".c"):
        path = os.path.join(folder, base + ext)
        if os.path.exists(path):
            with open(path, errors="replace") as f:
                todo.extend(include.findall(f.read()))
print("\n".join(sorted(os.path.join(folder, b + ".c") for b in seen
                       if os.path.exists(os.path.join(folder, b + ".c")))))
EOF
}

# build <name> <define> <roots> -- <asn.1 files>
build() {
  local name=$1 define=$2 roots=$3
  shift 4
  mkdir "$work/$name"
  (cd "$work/$name" && asn1c -fcompound-names -fno-include-deps -gen-PER "$@" >/dev/null 2>&1)
  # shellcheck disable=SC2086
  sources_for "$work/$name" $roots asn_application per_decoder > "$work/$name.sources"
  xargs -P 4 -I{} cc -O2 -w -I"$work/$name" -c {} -o {}.o < "$work/$name.sources"
  cc -O2 -w -D"$define" -I"$work/$name" -o "$work/$name-bench" "$here/asn1c_bench.c" \
    "$work/$name"/*.c.o -lm
}

echo "asn1c: $(asn1c -h 2>&1 | head -1); compiling the RRC and LPP modules in $work" >&2
build rrc WITH_RRC "BCCH-BCH-Message-NB BCCH-DL-SCH-Message-NB PCCH-Message-NB DL-CCCH-Message-NB \
  DL-DCCH-Message-NB UL-CCCH-Message-NB UL-DCCH-Message-NB SC-MCCH-Message-NB \
  UE-Capability-NB-Ext-r14-IEs" -- ../eutra-rrc-r14.asn ../nbiot-rrc-r14.asn
build lpp WITH_LPP "LPP-Message" -- ../lpp-r14.asn

"$work/rrc-bench" "$corpus" "$seconds" > "$work/rrc.out"
"$work/lpp-bench" "$corpus" "$seconds" > "$work/lpp.out"
grep -hv '^totals' "$work/rrc.out" "$work/lpp.out"
grep -h '^totals' "$work/rrc.out" "$work/lpp.out" | awk '
  { decodes += $2; bytes += $3; seconds += $4 }
  END { printf "asn1c decodes/s %.0f\nasn1c MB/s %.2f\n", decodes / seconds, bytes / seconds / 1e6 }'
