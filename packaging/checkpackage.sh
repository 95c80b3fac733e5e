#!/bin/sh
# Builds the Debian package in a build tree and checks what a user would get:
# the files in place, the entries valid, the dependencies declared, lintian
# (pedantic) with nothing to say, the binary hardened and the packaged binary
# answering --version. cpack writes nowhere in the build tree.
# Usage: checkpackage.sh BUILD_DIR
set -eu
build="$(cd "$1" && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
status=0
fail() { echo "package: $*"; status=1; }

touch "$work/before"
(cd "$work" && cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1) \
    || { cat "$work/cpack.log"; exit 1; }
deb="$(ls "$work"/out/*.deb)"
echo "package: $(basename "$deb")"
written="$(find "$build" -path "$build/Testing" -prune -o -newer "$work/before" -type f -print)"
[ -z "$written" ] || fail "cpack wrote into the build tree: $written"

# What lintian cannot pass in a package built outside the Debian archive is
# listed in packaging/cpack.cmake; everything else it finds fails the check.
lintian --pedantic --info --tag-display-limit 0 --fail-on error,warning,pedantic "$deb" \
    || fail "lintian has findings"

dpkg-deb -c "$deb" | awk '{print $6}' | sed 's|^\./|/|' >"$work/contents"
for path in /usr/bin/confabo \
    /usr/share/applications/com.confabo.Confabo.desktop \
    /usr/share/metainfo/com.confabo.Confabo.metainfo.xml \
    /usr/share/mime/packages/com.confabo.Confabo.xml \
    /usr/share/dbus-1/services/com.confabo.Confabo.service \
    /usr/share/icons/hicolor/scalable/apps/com.confabo.Confabo.svg \
    /usr/share/icons/hicolor/16x16/apps/com.confabo.Confabo.png \
    /usr/share/icons/hicolor/48x48/apps/com.confabo.Confabo.png \
    /usr/share/icons/hicolor/512x512/apps/com.confabo.Confabo.png \
    /usr/share/man/man1/confabo.1.gz \
    /usr/share/man/de/man1/confabo.1.gz \
    /usr/share/doc/confabo/copyright \
    /usr/share/doc/confabo/changelog.gz; do
    grep -qx "$path" "$work/contents" || fail "missing $path"
done

depends="$(dpkg-deb -f "$deb" Depends)"
recommends="$(dpkg-deb -f "$deb" Recommends)"
# libqt6core6 can only come from dpkg-shlibdeps reading the binary.
for dep in libqt6core6 libqt6quick6 qml6-module-qtquick-controls libqt6sql6-sqlite; do
    printf '%s\n' "$depends" | grep -q "$dep" || fail "Depends lacks $dep: $depends"
done
printf '%s\n' "$recommends" | grep -q "gnome-keyring" || fail "Recommends lacks a secret store"
printf '%s\n' "$recommends" | grep -q "fonts-noto-color-emoji" || fail "Recommends lacks an emoji font"

root="$work/root"
dpkg-deb -x "$deb" "$root"
desktop-file-validate "$root/usr/share/applications/com.confabo.Confabo.desktop" || status=1
appstreamcli validate --no-net "$root/usr/share/metainfo/com.confabo.Confabo.metainfo.xml" || status=1
grep -qx "Exec=/usr/bin/confabo --dbus-activated" \
    "$root/usr/share/dbus-1/services/com.confabo.Confabo.service" || fail "the bus service does not start /usr/bin/confabo"
zcat "$root/usr/share/man/man1/confabo.1.gz" | groff -man -ww -z || status=1
zcat "$root/usr/share/man/de/man1/confabo.1.gz" | groff -man -ww -z -Kutf8 || status=1
# Debian's hardening: bind now, a position-independent executable, no section
# of compiler notes.
binary="$root/usr/bin/confabo"
readelf -d "$binary" | grep -q "BIND_NOW" || fail "the binary is not linked with -z now"
readelf -h "$binary" | grep -q "DYN (Position-Independent" || fail "the binary is not PIE"
readelf -lW "$binary" | grep -q "GNU_RELRO" || fail "the binary has no RELRO segment"
readelf -sW --dyn-syms "$binary" | grep -q "__[a-z]*_chk@" || fail "no fortified calls in the binary"
readelf -sW --dyn-syms "$binary" | grep -q "__stack_chk_fail@" || fail "the binary has no stack protector"
! readelf -SW "$binary" | grep -q "\.comment" || fail "the binary keeps its .comment section"

version="$(env -u DISPLAY -u WAYLAND_DISPLAY "$root/usr/bin/confabo" --version)" || fail "--version failed"
expected="$(dpkg-deb -f "$deb" Version)"
[ "$version" = "Confabo $expected" ] || fail "--version said '$version', the package is $expected"
[ $status -eq 0 ] && echo "package: ok"
exit $status
