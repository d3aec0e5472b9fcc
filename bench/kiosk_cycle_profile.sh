#!/usr/bin/env bash
# Where the instructions of a kiosk card cycle go, counted by callgrind (repeatable on a loaded
# machine, unlike the clock). Runs bench_kiosk_cycle twice under valgrind: once counting only
# inside TfrmJY_ZZQD::RunCardCycle, once counting only inside the Query layer (the cycle's
# statements and the same statements replayed alone). Prints instructions per cycle by part.
#
#   bench/kiosk_cycle_profile.sh [BUILD_DIR] [REPS]      (BUILD_DIR defaults to ./build)
#
# The first (recorded) cycle is counted with the others; with REPS of 10 or more its extra
# statement preparation is a few per cent of the SQL figure.
set -euo pipefail
build="${1:-build}"
reps="${2:-10}"
bench="$build/bench/bench_kiosk_cycle"
[ -x "$bench" ] || { echo "no $bench: build the target bench_kiosk_cycle first" >&2; exit 1; }
out="$(mktemp -d)"
export QT_QPA_PLATFORM=offscreen

valgrind --tool=callgrind --callgrind-out-file="$out/cycle" \
    --toggle-collect='TfrmJY_ZZQD::RunCardCycle*' "$bench" --reps "$reps" >"$out/cycle.log" 2>&1 || true
valgrind --tool=callgrind --callgrind-out-file="$out/sql" \
    --toggle-collect='Query::run*' "$bench" --reps "$reps" >"$out/sql.log" 2>&1 || true
callgrind_annotate --inclusive=yes --threshold=100 "$out/cycle" >"$out/cycle.txt" 2>/dev/null
callgrind_annotate --inclusive=yes --threshold=100 "$out/sql" >"$out/sql.txt" 2>/dev/null

python3 - "$out" "$reps" <<'PY'
import re, sys
out, reps = sys.argv[1], int(sys.argv[2])
cycles = reps + 1  # the recorded cycle and the measured ones
replays = reps

def inclusive(path):
    table = {}
    for line in open(path, encoding="utf-8", errors="replace"):
        m = re.match(r"\s*([\d,]+) \([\s\d.]+%\)\s+(.*)$", line)
        if m:
            n = int(m.group(1).replace(",", ""))
            name = m.group(2)
            table[name] = max(n, table.get(name, 0))
    return table

def find(table, key):
    # The largest entry whose name holds key (a function may appear under several files).
    return max((n for name, n in table.items() if key in name), default=0)

cyc = inclusive(f"{out}/cycle.txt")
sql = inclusive(f"{out}/sql.txt")
total = find(cyc, "PROGRAM TOTALS")
cycle_sql = find(cyc, "Query::run(bool)")
all_sql = find(sql, "PROGRAM TOTALS")
parts = [
    ("statements (Query layer and engine)", cycle_sql),
    ("message line repaints", find(cyc, "QWidget::repaint()")),
    ("speech request file", find(cyc, "SpeakReportCount(")),
    ("patient fields (QLineEdit::setText)", find(cyc, "QLineEdit::setText(")),
    ("event processing inside the cycle", find(cyc, "QCoreApplication::processEvents(")),
    ("report library calls", find(cyc, "TfrmJY_ZZQD::printReportRows(")),
]
known = sum(n for _, n in parts)
parts.append(("the rest (card reading, GBK, widgets, glue)", total - known))
print(f"instructions per cycle ({cycles} cycles counted):")
for name, n in parts:
    print(f"  {name:45s} {n / cycles / 1e6:8.3f} M  {100 * n / total:5.1f} %")
print(f"  {'whole cycle':45s} {total / cycles / 1e6:8.3f} M")
alone = (all_sql - cycle_sql) / replays
print(f"statements alone per replay:                    {alone / 1e6:8.3f} M")
print(f"instruction ratio cycle / statements alone:      {total / cycles / alone:8.2f}")
PY
rm -rf "$out"
