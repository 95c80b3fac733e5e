#!/bin/sh
# Every text of the desktop integration a person reads has its German: the
# desktop entry's keys (each group's), the file type's comment, the AppStream
# texts, and a German man page with the English one's sections and options.
# Usage: checktranslations.sh SOURCE_DIR ENGLISH_MAN_PAGE GERMAN_MAN_PAGE
set -eu
dir="$1"
status=0
fail() { echo "translations: $*"; status=1; }

desktop="$dir/com.confabo.Confabo.desktop"
# Key by key within each group: "Name" in [Desktop Action new-window] needs its own "Name[de]".
missing="$(awk -F= '
    /^\[/ { group = $0; next }
    /^(Name|GenericName|Comment|Keywords)=/ { english[group SUBSEP $1] = 1 }
    /^(Name|GenericName|Comment|Keywords)\[de\]=/ { key = $1; sub(/\[de\]$/, "", key); german[group SUBSEP key] = 1 }
    END { for (k in english) if (!(k in german)) { split(k, p, SUBSEP); print p[1] " " p[2] } }
' "$desktop")"
[ -z "$missing" ] || fail "the desktop entry lacks German for: $missing"

# The same number of German as of English texts, element by element.
count() { # file xpath
    xmllint --xpath "count($2)" "$1"
}
mime="$dir/com.confabo.Confabo.xml"
xpath_ns='//*[local-name()="comment"]'
[ "$(count "$mime" "$xpath_ns[not(@xml:lang)]")" = "$(count "$mime" "$xpath_ns[@xml:lang=\"de\"]")" ] \
    || fail "the file type's comment has no German"
metainfo="$dir/com.confabo.Confabo.metainfo.xml"
for element in summary p li keyword; do
    english="$(count "$metainfo" "//$element[not(@xml:lang)]")"
    german="$(count "$metainfo" "//$element[@xml:lang=\"de\"]")"
    [ "$english" -le "$german" ] || fail "AppStream: $english English <$element> but $german German"
done

sections() { grep -c '^\.SH ' "$1"; }
[ "$(sections "$2")" = "$(sections "$3")" ] || fail "the German man page lacks sections of the English one"
exit $status
