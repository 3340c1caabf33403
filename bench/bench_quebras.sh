#!/bin/bash
# Figures of the stock breaks: each break's report written to PDF by est03-host, synthetic
# and analytic, against its bare main statement (the final text with the same bound
# values, run once by est03-dbtool query), with what that statement's plan reads whole
# (scans) and reads again for each row of an outer loop (per_row; bench/planscan.awk).
# Prints one line per break: wall and CPU seconds (CPU stays comparable on a loaded
# machine), the analytic report's pages and CPU per page, and that per-page cost against
# the contract break's (break 1, measured first in the same run when not listed).
#   bench/bench_quebras.sh BUILD_DIR PLANT.db [BREAK ...]
# PLANT.db: est03-dbtool create-demo --labels 1000000 PLANT.db. Breaks: default all 17.
# Needs GNU time (/usr/bin/time, Debian package time), bc and pdfinfo (poppler-utils).
set -euo pipefail

bin="$1/bin"
db="$2"
shift 2
breaks=("$@")
[ ${#breaks[@]} -gt 0 ] || breaks=(0 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16)
here=$(dirname "$0")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

seconds() { # command... : "wall cpu" seconds, output discarded
    /usr/bin/time -f '%e %U %S' -o "$work/time.txt" "$@" > /dev/null 2>&1 || true
    awk '{ printf "%.2f %.2f\n", $1, $2 + $3 }' "$work/time.txt"
}
[ -x /usr/bin/time ] || { echo "bench_quebras: needs /usr/bin/time (Debian package time)" >&2; exit 2; }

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

printf '%-5s %7s %7s %-24s %-14s %7s %7s %8s %8s %6s %9s %8s\n' break sql_s sql_cpu scans per_row syn_s syn_cpu ana_s ana_cpu pages cpu/page vs_b1
contratoPorPagina=""
# The contract break first, so that every line can be set against its cost per page.
lista=(1)
for b in "${breaks[@]}"; do [ "$b" = 1 ] || lista+=("$b"); done
for b in "${lista[@]}"; do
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
    read -r sql sqlCpu < <(seconds "$bin/est03-dbtool" query "$db" "$texto" "${params[@]}")
    read -r sint sintCpu < <(seconds "$bin/est03-host" --db "$db" --report "$work/s.pdf" "${opcoes[@]}" --form synthetic)
    rm -f "$work/a.pdf"
    read -r ana anaCpu < <(seconds "$bin/est03-host" --db "$db" --report "$work/a.pdf" "${opcoes[@]}" --form analytic)
    paginas=$(pdfinfo "$work/a.pdf" 2> /dev/null | awk '/^Pages:/ { print $2 }')
    [ -n "$paginas" ] || paginas=0
    porPagina=$( [ "$paginas" -gt 0 ] && echo "scale=4; $anaCpu / $paginas" | bc -l || echo 0)
    [ -n "$contratoPorPagina" ] || contratoPorPagina=$porPagina
    relacao=$(echo "scale=2; $porPagina / $contratoPorPagina" | bc -l 2> /dev/null || echo -)
    printf '%-5s %7.2f %7.2f %-24s %-14s %7.2f %7.2f %8.2f %8.2f %6s %9.4f %8s\n' "$b" "$sql" "$sqlCpu" "$scans" "$porLinha" \
        "$sint" "$sintCpu" "$ana" "$anaCpu" "$paginas" "$porPagina" "$relacao"
done
