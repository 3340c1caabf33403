#!/bin/bash
# Figures of the report beside a live writer: the analytic report by contract written to PDF
# by est03-host, alone and while escritor_etiquetas (a test helper) labels, moves, ships and
# cancels boxes at a steady rate on the same plant file; and the rate the writer held.
#   bench/bench_escritor.sh BUILD_DIR PLANT.db [WRITES_PER_SECOND]
# The writer changes PLANT.db: give it a copy (est03-dbtool create-demo --labels 200000 PLANT.db).
set -euo pipefail

build="$1"
db="$2"
rate="${3:-50}"
work=$(mktemp -d)
writer=""
trap '[ -n "$writer" ] && kill "$writer" 2>/dev/null; rm -rf "$work"' EXIT

report() { # prints the wall seconds of one report
    local t0 t1
    t0=$(date +%s.%N)
    if ! "$build/bin/est03-host" --db "$db" --report "$work/r.pdf" --break 1 --form analytic --warehouse 0 \
        > /dev/null 2> "$work/report.err"; then
        cat "$work/report.err" >&2
        exit 1
    fi
    t1=$(date +%s.%N)
    echo "$t1 - $t0" | bc -l
}

alone=$(report)

"$build/tests/escritor_etiquetas" "$db" --rate "$rate" > "$work/writer.out" 2> "$work/writer.err" &
writer=$!
until grep -q ready "$work/writer.out" 2> /dev/null; do sleep 0.05; done
beside=$(report)
kill -TERM "$writer"
status=0
wait "$writer" || status=$?
writer=""

read -r _ writes _ failed _ seconds _ held < <(grep '^writes' "$work/writer.out")
printf 'report alone                %8.2f s\n' "$alone"
printf 'report beside the writer    %8.2f s\n' "$beside"
printf 'writer asked                %8d writes/s\n' "$rate"
printf 'writer held                 %8.1f writes/s over %.1f s (%d writes, %d failed, exit %d)\n' \
    "$held" "$seconds" "$writes" "$failed" "$status"
[ "$failed" -eq 0 ] && [ "$status" -eq 0 ] || { cat "$work/writer.err" >&2; exit 1; }
