#!/usr/bin/env bash
# Times an independent unaligned-PER decoder on the corpus of `scripts/bench per`: asn1c (Debian
# package asn1c, run as a black box) compiles the same 3GPP ASN.1 (../shared/asn1 beside the
# repository, or $ASN1_DIR, amended in a temporary copy as the generator amends it) into C in a
# temporary folder, which is built with -O3 (as `scripts/bench` builds ours) and run on
# tests/data/library_encodings.txt, round after round, message by message in turn with
# `scripts/bench per` on the same message. Both sides decode the octets into C structures and
# release them; neither builds text. Prints per message the median rates and "per/asn1c" (our
# decodes/s over asn1c's, taken within each round: the median of the rounds and their spread),
# then the lowest message's "per/asn1c minimum" and the "asn1c decodes/s" and "asn1c MB/s"
# totals over the corpus. Nothing it generates is kept.
# usage: sigunpack/bench/asn1c_compare.sh [seconds per message, default 1] [rounds, default 5]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
asn1=${ASN1_DIR:-$here/../../../shared/asn1}
seconds=${1:-1}
rounds=${2:-5}
[[ $rounds =~ ^[1-9][0-9]*$ ]] || { echo "asn1c_compare: rounds must be a positive number" >&2; exit 1; }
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
  xargs -P 4 -I{} cc -O3 -w -I"$work/$name" -c {} -o {}.o < "$work/$name.sources"
  cc -O3 -w -D"$define" -I"$work/$name" -o "$work/$name-bench" "$here/asn1c_bench.c" \
    "$work/$name"/*.c.o -lm
}

echo "asn1c: $(asn1c -h 2>&1 | head -1); compiling the RRC and LPP modules in $work" >&2
build rrc WITH_RRC "BCCH-BCH-Message-NB BCCH-DL-SCH-Message-NB PCCH-Message-NB DL-CCCH-Message-NB \
  DL-DCCH-Message-NB UL-CCCH-Message-NB UL-DCCH-Message-NB SC-MCCH-Message-NB \
  UE-Capability-NB-Ext-r14-IEs" -- ../eutra-rrc-r14.asn ../nbiot-rrc-r14.asn
build lpp WITH_LPP "LPP-Message" -- ../lpp-r14.asn

# Our decoder, built in the optimised configuration by scripts/bench (a short first run builds it).
"$here/../../scripts/bench" per 0.001 >/dev/null
per_bench=$here/../../build/bin/bench_per

# Message by message, the two decoders right after each other (which goes first alternates by
# round), so that both see the same load.
messages=$(awk '!/^#/ && NF >= 3 { print $1, $2 }' "$corpus")
for round in $(seq "$rounds"); do
  : > "$work/asn1c.$round"
  : > "$work/per.$round"
  while read -r name pdu; do
    side=rrc
    [ "$pdu" -ge 9 ] && side=lpp  # PDUs 9 and 10 are LPP messages
    for turn in $(( round % 2 )) $(( (round + 1) % 2 )); do
      if [ "$turn" = 1 ]; then
        "$work/$side-bench" "$corpus" "$seconds" "$name" >> "$work/asn1c.$round"
      else
        "$per_bench" "$seconds" "$name" >> "$work/per.$round"
      fi
    done
  done <<< "$messages"
done

python3 - "$work" "$rounds" <<'PY'
import re, statistics, sys
work, rounds = sys.argv[1], int(sys.argv[2])
line = re.compile(r"^(\S+)\s+(\d+) bytes\s+([0-9.]+) decodes/s$")
def rates(path):
    with open(path) as f:
        return {m[1]: (int(m[2]), float(m[3])) for m in map(line.match, f) if m}
asn1c = [rates(f"{work}/asn1c.{r}") for r in range(1, rounds + 1)]
per = [rates(f"{work}/per.{r}") for r in range(1, rounds + 1)]
lowest = None
print(f"{'message':26} {'bytes':>5} {'per/s':>12} {'asn1c/s':>12}  "
      f"per/asn1c (median of {rounds} rounds, spread)")
for name, (size, _) in asn1c[0].items():
    if not all(name in p and name in a for p, a in zip(per, asn1c)):
        print(f"{name:26} missing from a round")
        continue
    ratios = [p[name][1] / a[name][1] for p, a in zip(per, asn1c)]
    median = statistics.median(ratios)
    print(f"{name:26} {size:5} {statistics.median(p[name][1] for p in per):12.0f} "
          f"{statistics.median(a[name][1] for a in asn1c):12.0f}  {median:.2f} "
          f"({min(ratios):.2f}-{max(ratios):.2f})")
    if lowest is None or median < lowest[1]:
        lowest = (name, median)
if lowest:
    print(f"per/asn1c minimum {lowest[1]:.2f} ({lowest[0]})")
PY
grep -h '^totals' "$work"/asn1c.* | awk '
  { decodes += $2; bytes += $3; seconds += $4 }
  END { printf "asn1c decodes/s %.0f\nasn1c MB/s %.2f\n", decodes / seconds, bytes / seconds / 1e6 }'
