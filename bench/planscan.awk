# Reads a plan from `est03-dbtool query --plan` (two blanks of indent per level) and prints
# "SCANS PER_ROW": the tables read whole (SCAN, and "(auto)" for an index the engine builds
# each time the statement opens; co-routines and constant rows left out), and
# the reads of the labels or of a whole table made again for each row of an outer loop: a
# loop that is not the first of its level and either scans or reaches the labels by their
# stock state alone (EXPEDIDO, CANCELADO, TIPO).
{
    match($0, /^ */); lvl = RLENGTH / 2; step = substr($0, RLENGTH + 1)
    if (step ~ /^CO-ROUTINE /) { co[substr(step, 12)] = 1 }
    for (l in loops) if (l + 0 > lvl) delete loops[l]
    if (step !~ /^(SCAN|SEARCH) /) next
    split(step, w, " "); name = w[2]
    if (step ~ /^SCAN CONSTANT ROW/ || (name in co)) { loops[lvl]++; next }
    label = name ~ /LOTE_ENTRADA$/ && step !~ /(SEQUENCIAL_PRODUTO|rowid|ID_LOTE_ENTRADA|DATA_PRODUCAO)/
    if (w[1] == "SCAN") scans = scans (scans ? "," : "") name
    else if (step ~ /USING AUTOMATIC/) scans = scans (scans ? "," : "") name "(auto)"
    if (loops[lvl] > 0 && (w[1] == "SCAN" || label)) rep = rep (rep ? "," : "") (label ? "labels" : name)
    loops[lvl]++
}
END { printf "%s %s\n", scans ? scans : "-", rep ? rep : "-" }
