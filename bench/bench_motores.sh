#!/bin/bash
# The two engines side by side: every break's report, synthetic and analytic, written to PDF
# by est03-host from a plant file and from a server holding the same demo plant (the same
# labels, seed and date), run one after the other. Prints wall seconds on each engine (the
# server's work is in its own processes, so wall time is what compares), the ratio server
# to file, and the pages (equal when both engines read the same rows).
#   bench/bench_motores.sh BUILD_DIR PLANT.db SERVER [BREAK ...]
# SERVER: a postgresql:// URI or a libpq keyword string of a database made by
# est03-dbtool create-demo with the options that made PLANT.db. Breaks: default all 17.
# Needs pdfinfo (poppler-utils) and bc.
set -euo pipefail

bin="$1/bin"
file="$2"
server="$3"
shift 3
breaks=("$@")
[ ${#breaks[@]} -gt 0 ] || breaks=(0 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

run() { # db break form -> "seconds pages"
    local t0 t1 kinds=()
    [ "$2" = 11 ] && kinds=(--kinds tendal)
    t0=$(date +%s.%N)
    if ! "$bin/est03-host" --db "$1" --report "$work/r.pdf" --break "$2" --form "$3" --warehouse 0 \
        ${kinds[@]+"${kinds[@]}"} > /dev/null 2> "$work/err"; then
        echo "break $2 $3 on $1:" >&2
        cat "$work/err" >&2
        echo "- -"
        return
    fi
    t1=$(date +%s.%N)
    echo "$(echo "$t1 - $t0" | bc -l) $(pdfinfo "$work/r.pdf" | awk '/^Pages:/ { print $2 }')"
}

printf '%-5s %-9s %8s %8s %6s %10s %12s\n' break form file_s server_s ratio file_pages server_pages
for b in "${breaks[@]}"; do
    for form in synthetic analytic; do
        read -r fs fp < <(run "$file" "$b" "$form")
        read -r ss sp < <(run "$server" "$b" "$form")
        ratio="-"
        [ "$fs" != "-" ] && [ "$ss" != "-" ] && ratio=$(printf '%.2f' "$(echo "$ss / $fs" | bc -l)")
        printf '%-5s %-9s %8.2f %8.2f %6s %10s %12s\n' "$b" "$form" "${fs/-/0}" "${ss/-/0}" "$ratio" "$fp" "$sp"
    done
done
