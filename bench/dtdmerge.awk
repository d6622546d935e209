# The DTD post-filter written in awk, for comparison runs: after the doctype parameter-entity
# line, copy entity.ent (once: the file stays open at its end); replace id and idref rows.
$3 == "doctype" {
    print
    while ((getline line < "entity.ent") > 0)
        print line
    next
}
$1 == "id" {
    printf "                         id           ID        #IMPLIED\n"
    next
}
$1 == "idref" {
    printf "                         idref        IDREF     #IMPLIED\n"
    next
}
{ print }
