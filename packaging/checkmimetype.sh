#!/bin/sh
# Compiles the file type into a private MIME database and checks that the desktop
# recognises a conversation by its name and, without its extension, by its start.
set -eu
xml="$1"
root="$(mktemp -d)"
trap 'rm -rf "$root"' EXIT
mkdir -p "$root/data/mime/packages" "$root/files"
cp "$xml" "$root/data/mime/packages/"
XDG_DATA_HOME="$root/data" update-mime-database "$root/data/mime"

printf '%s' '{"bots":[],"activeBotId":"00000000-0000-0000-0000-000000000000","messages":""}' \
    > "$root/files/chat.confabo"
cp "$root/files/chat.confabo" "$root/files/chat-without-extension"
printf 'User: hello\n' > "$root/files/transcript.confabo"
printf '%s' '{"other":1}' > "$root/files/other-json"

type_of() {
    XDG_DATA_HOME="$root/data" XDG_DATA_DIRS="$root/data:/usr/share" \
        gio info -a standard::content-type "$1" | sed -n 's/^ *standard::content-type: //p'
}
status=0
expect() { # file type
    actual="$(type_of "$root/files/$1")"
    if [ "$actual" != "$2" ]; then
        echo "$1: expected $2, got $actual"
        status=1
    fi
}
expect chat.confabo application/x-confabo
expect transcript.confabo application/x-confabo
expect chat-without-extension application/x-confabo
[ "$(type_of "$root/files/other-json")" != application/x-confabo ] || { echo "other-json taken"; status=1; }
exit $status
