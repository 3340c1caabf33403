#!/bin/bash
# The load check: many workstations on one plant database while the scanners write. For 1, 4
# and 8 report processes at once (est03-host --report, headless, going through different
# breaks and forms) beside one workstation that previews the analytic report by contract to
# its last page, checking each row against its own tag list (bench_carga_previa), and the
# writer that labels, moves, ships and cancels boxes (escritor_etiquetas): reports per
# minute, failed reports, mismatches, and the writes per second held against the writer's
# rate alone. A summary, not a test: it exits 1 when a report failed, a row disagreed with
# its tags, or a write failed.
#   bench/bench_carga.sh BUILD_DIR PLANT [SECONDS_PER_ROUND] [WRITES_PER_SECOND]
# PLANT: a plant file (the writer changes it: give it a copy), a plant's server
# (postgresql://… or a libpq keyword string), or --server: a private cluster made for the
# run with a 200,000-label demo plant (EST03_CARGA_LABELS to change), removed at the end.
# Needs bc.
set -euo pipefail

build="$1"
plant="$2"
seconds="${3:-60}"
rate="${4:-50}"
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
cluster=""
pids=()
cleanup() {
    for p in "${pids[@]}"; do kill "$p" 2> /dev/null || true; done
    [ -n "$cluster" ] && "$here/../scripts/pg-cluster" stop "$cluster" > /dev/null 2>&1 || true
    rm -rf "$work"
}
trap cleanup EXIT

if [ "$plant" = "--server" ]; then
    "$here/../scripts/pg-cluster" start --watch $$ > "$work/cluster.txt"
    cluster=$(sed -n 1p "$work/cluster.txt")
    base=$(sed -n 2p "$work/cluster.txt")
    psql -q "$base" -c "CREATE DATABASE carga" > /dev/null
    plant="${base/dbname=postgres/dbname=carga}"
    "$build/bin/est03-dbtool" create-demo --labels "${EST03_CARGA_LABELS:-200000}" --seed 1 "$plant" > /dev/null
fi

# The headless runs go round these, each process starting at a different one.
runs=("1 analytic" "3 synthetic" "0 analytic" "13 analytic" "5 synthetic" "2 analytic" "14 synthetic" "7 analytic")

# A report process: headless runs one after another until the round ends; prints
# "done N failed F".
reporter() { # index
    local i=$1 done=0 failed=0 end
    end=$(( $(date +%s) + seconds ))
    while [ "$(date +%s)" -lt "$end" ]; do
        read -r brk form <<< "${runs[$(( (i + done + failed) % ${#runs[@]} ))]}"
        if "$build/bin/est03-host" --db "$plant" --report "$work/r$i.pdf" --rows "$work/r$i.tsv" \
            --break "$brk" --form "$form" --warehouse 0 \
            > /dev/null 2> "$work/r$i.err"; then
            done=$((done + 1))
        else
            failed=$((failed + 1))
            sed "s/^/report $i break $brk $form: /" "$work/r$i.err" >&2
        fi
    done
    echo "done $done failed $failed"
}

writer() { # seconds -> the writer's summary line
    "$build/tests/escritor_etiquetas" "$plant" --rate "$rate" --seconds "$1" 2> "$work/writer.err" | grep '^writes'
}

read -r _ _ _ _ _ _ _ alone < <(writer "$seconds")
printf 'writer alone: %.1f writes/s (asked %d)\n' "$alone" "$rate"
printf '%-6s %8s %8s %11s %12s %12s %10s %6s\n' procs reports failed reports/min preview_runs mismatches writes/s held
status=0
for n in 1 4 8; do
    writer "$seconds" > "$work/writer.out" &
    wpid=$!
    "$build/bin/bench_carga_previa" --db "$plant" --seconds "$seconds" > "$work/preview.out" 2> "$work/preview.err" &
    ppid=$!
    pids=("$wpid" "$ppid")
    for i in $(seq 1 "$n"); do
        reporter "$i" > "$work/reporter$i.out" &
        pids+=($!)
    done
    wait "${pids[@]:2}" || true
    wait "$ppid" || true
    wait "$wpid" || true
    pids=()
    reports=0
    failed=0
    for i in $(seq 1 "$n"); do
        read -r _ d _ f < "$work/reporter$i.out"
        reports=$((reports + d))
        failed=$((failed + f))
    done
    read -r _ pruns _ _ _ _ _ mism _ _ < "$work/preview.out" || { pruns=0; mism="?"; }
    read -r _ writes _ wfailed _ wsecs _ held < "$work/writer.out" || { held=0; wfailed="?"; }
    printf '%-6d %8d %8d %11.1f %12s %12s %10.1f %5.0f%%\n' "$n" "$reports" "$failed" \
        "$(echo "$reports * 60 / $seconds" | bc -l)" "$pruns" "$mism" "$held" "$(echo "$held * 100 / $alone" | bc -l)"
    if [ "$failed" -ne 0 ] || [ "$mism" != 0 ] || [ "$wfailed" != 0 ]; then
        status=1
        cat "$work/preview.err" "$work/writer.err" >&2
    fi
done
exit $status
