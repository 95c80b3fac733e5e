#!/bin/sh
# The man page and the program's own --help list the same options, the page
# names the program's version, and groff reads the page without a warning.
set -eu
binary="$1"
page="$2"
section="${3:-OPTIONS}" # the options' heading in the page's language
status=0
help="$("$binary" --help)"
version="$("$binary" --version | sed -n 's/^Confabo //p')"

help_options="$(printf '%s\n' "$help" | grep -oE -- '--[a-z][a-z-]*' | sort -u)"
# In roff a dash is written "\-"; only the options' section counts.
page_options="$(sed -n "/^\\.SH $section/,/^\\.SH /p" "$page" | sed 's/\\-/-/g' \
    | grep -oE -- '--[a-z][a-z-]*' | sort -u)"
if [ "$help_options" != "$page_options" ]; then
    echo "options differ: --help has"
    echo "$help_options"
    echo "the man page has"
    echo "$page_options"
    status=1
fi
grep -q "^\.TH CONFABO 1 .*\"Confabo $version\"" "$page" || {
    echo "the man page does not name version $version"
    status=1
}
warnings="$(groff -man -ww -z -Kutf8 "$page" 2>&1)"
if [ -n "$warnings" ]; then
    echo "$warnings"
    status=1
fi
exit $status
