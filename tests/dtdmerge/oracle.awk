# The filter's rules at the default settings, written as a small awk program. The tests run it
# under each POSIX awk that is installed and compare its output with dtdmerge's; bench/run.sh
# times it under mawk beside dtdmerge. "entity.ent" stays open at its end after the first copy.
function insert_ent(    line) {
    while ((getline line < "entity.ent") > 0)
        print line
}
$3 == "doctype" { print; insert_ent(); next }
$1 == "id"      { printf "                         id           ID        #IMPLIED\n"; next }
$1 == "idref"   { printf "                         idref        IDREF     #IMPLIED\n"; next }
                { print }
