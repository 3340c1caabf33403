#!/bin/bash
# Figures of the stock breaks: each break's report written to PDF by est03-host, synthetic
# and analytic, against its bare main statement (the final text with the same bound
# values, run once by est03-dbtool query), with what that statement's plan reads whole
# (scans) and reads again for each row of an outer loop (per_row; bench/planscan.awk).
# Prints one line per break.
#   bench/bench_quebras.sh BUILD_DIR PLANT.db [BREAK ...]
# PLANT.db: est03-dbtool create-demo --labels 1000000 PLANT.db. Breaks: default all 17.
set -euo pipefail

bin="$1/bin"
db="$2"
shift 2
breaks=("$@")
[ ${#breaks[@]} -gt 0 ] || breaks=(0 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16)
here=$(dirname "$0")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

seconds() { # command... : wall seconds, output discarded
    local t0 t1
    t0=$(date +%s.%N)
    "$@" > /dev/null 2>&1
    t1=$(date +%s.%N)
    echo "$t1 - $t0" | bc -l
}

# A value as --sql prints it, as est03-dbtool query takes it.
valor() {
    case "$1" in
        NULL) echo "" ;;
        "DATE '"*) local d=${1#DATE \'}; d=${d%\'}; echo "${d:8:2}/${d:5:2}/${d:0:4}" ;;
        "TO_DATE('"*) local d=${1#TO_DATE(\'}; echo "${d%%\'*}" ;;
        "'"*) local t=${1#\'}; echo "${t%\'}" ;;
        *) echo "$1" ;;
    esac
}

printf '%-6s %10s %-28s %-16s %12s %12s %8s %8s\n' break sql_s scans per_row synthetic_s analytic_s syn/sql ana/sql
for b in "${breaks[@]}"; do
    opcoes=(--break "$b" --warehouse 0)
    [ "$b" = 11 ] && opcoes+=(--kinds tendal)   # the slaughter classification runs on "Tendal" alone
    "$bin/est03-host" --db "$db" --report "$work/s.pdf" "${opcoes[@]}" --form synthetic --sql \
        > "$work/sql.txt" 2> /dev/null
    texto=$(awk '/^SELECT/ { s = 1 } s && !/^-- :/' "$work/sql.txt")
    params=()
    while IFS= read -r linha; do
        nome=${linha#-- :}; nome=${nome%% = *}
        params+=(--param "$nome=$(valor "${linha#* = }")")
    done < <(grep '^-- :' "$work/sql.txt")
    "$bin/est03-dbtool" query "$db" "$texto" "${params[@]}" > /dev/null   # fails loudly on a bad text
    read -r scans porLinha < <("$bin/est03-dbtool" query "$db" "$texto" "${params[@]}" --plan | awk -f "$here/planscan.awk")
    sql=$(seconds "$bin/est03-dbtool" query "$db" "$texto" "${params[@]}")
    sint=$(seconds "$bin/est03-host" --db "$db" --report "$work/s.pdf" "${opcoes[@]}" --form synthetic)
    ana=$(seconds "$bin/est03-host" --db "$db" --report "$work/a.pdf" "${opcoes[@]}" --form analytic)
    printf '%-6s %10.2f %-28s %-16s %12.2f %12.2f %8.2f %8.2f\n' "$b" "$sql" "$scans" "$porLinha" "$sint" "$ana" \
        "$(echo "$sint / $sql" | bc -l)" "$(echo "$ana / $sql" | bc -l)"
done
