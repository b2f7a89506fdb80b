#!/bin/sh
# Prints a generated notepad of a few hundred megabytes with QZPNOTE into a
# file and reports its time and peak memory beside cat of the same notepad.
#
#   bench/notepad.sh [BIN_DIR [MEGABYTES]]
#
# BIN_DIR defaults to build/default/bin; MEGABYTES to 300. Work files go to
# a scratch folder under $TMPDIR (or /tmp), removed at the end.
set -eu

here=$(cd "$(dirname "$0")/.." && pwd)
bin=$(cd "${1:-$here/build/default/bin}" && pwd)
megabytes=${2:-300}
[ -x "$bin/QZPNOTE" ] || { echo "no $bin/QZPNOTE: build first" >&2; exit 1; }
[ -x /usr/bin/time ] || { echo "needs /usr/bin/time (package time)" >&2; exit 1; }

work=$(mktemp -d "${TMPDIR:-/tmp}/qznotebench.XXXXXX")
trap 'rm -rf "$work"' EXIT INT TERM

# Lines of 1 to 120 characters with CR LF, every byte but CR and LF among
# them now and then, in a repeating block that is copied up to the size.
python3 - "$work/BENCH.Not" "$megabytes" <<'PY'
import random, sys
path, megabytes = sys.argv[1], int(sys.argv[2])
random.seed(1989)
plain = b"abcdefghijklmnopqrstuvwxyz ABCDEFGHIJKLMNOPQRSTUVWXYZ 0123456789 .,;:-$%"
others = bytes(b for b in range(256) if b not in (10, 13))
lines = []
for i in range(20000):
    n = random.choice((0, 1, 12, 40, 64, 79, 80, 81, 120))
    line = bytes(random.choice(plain) for _ in range(n))
    if i % 97 == 0 and n:
        line = line[:-1] + bytes([random.choice(others)])
    lines.append(line + b"\r\n")
block = b"".join(lines)
target = megabytes * 1024 * 1024
with open(path, "wb") as out:
    written = 0
    while written + len(block) <= target:
        out.write(block)
        written += len(block)
    out.write(block[: target - written])
PY

cat > "$work/qzstate.json" <<JSON
{"clientBaseName": "BENCH", "outputDevice": "out.prn", "returnModule": "",
 "returnNames": "Bench Mark", "taxpayerSsn": "000-00-0000",
 "printerCodes": ["<FINISH>", "<START>", "", "", "", "", "", ""]}
JSON

cd "$work"
size=$(wc -c < BENCH.Not)
cat BENCH.Not > /dev/null  # both runs read from the page cache

seconds() {  # elapsed wall-clock seconds of a command, from time -v
  sed -n 's/.*Elapsed (wall clock) time (h:mm:ss or m:ss): //p' "$1" |
    awk -F: '{ s = 0; for (i = 1; i <= NF; i++) s = s * 60 + $i; printf "%.3f", s }'
}
peak() { sed -n 's/.*Maximum resident set size (kbytes): //p' "$1"; }

# Each writes a new file (truncating a big one would be timed too). cat
# copies inside the kernel where it can (copy_file_range); QZPNOTE reads
# and writes every byte.
/usr/bin/time -v -o cat.time cat BENCH.Not > cat.out
rm -f cat.out
sync
QZSTATE=qzstate.json /usr/bin/time -v -o note.time "$bin/QZPNOTE"
status=$(sed -n 's/.*Exit status: //p' note.time)
[ "$status" = 0 ] || { echo "QZPNOTE ended with status $status" >&2; exit 1; }
printed=$(wc -c < out.prn)

cat_s=$(seconds cat.time)
note_s=$(seconds note.time)
awk -v size="$size" -v printed="$printed" -v cs="$cat_s" -v ns="$note_s" \
    -v cm="$(peak cat.time)" -v nm="$(peak note.time)" 'BEGIN {
  mib = size / 1048576
  printf "notepad: %.0f MiB, %d bytes printed\n", mib, printed
  printf "cat:     %7.3f s  %8.1f MiB/s  peak %6.1f MiB\n", cs, mib / (cs > 0 ? cs : 0.001), cm / 1024
  printf "QZPNOTE: %7.3f s  %8.1f MiB/s  peak %6.1f MiB\n", ns, mib / (ns > 0 ? ns : 0.001), nm / 1024
  printf "QZPNOTE throughput: %.0f%% of cat\n", 100 * (cs > 0 ? cs : 0.001) / (ns > 0 ? ns : 0.001)
}'
