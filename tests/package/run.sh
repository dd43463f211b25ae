#!/usr/bin/env bash
# Builds the Debian package and meets it as a user's machine would: lintian, the AppStream
# and desktop-entry validators, then installs it into this machine, starts /usr/bin/mp3
# through its desktop entry under the test X server until its window shows, ends it and
# removes the package, checking that none of its files is left.
# Installs into the system (as root, or through sudo): run it alone, not beside the suite.
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
cd "$top"
SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO=sudo
apt=($SUDO env DEBIAN_FRONTEND=noninteractive apt-get -y -q -o DPkg::Lock::Timeout=600)

work=$(mktemp -d)
installed=0 player=""
services_were_running=0
[ -f "${MP3_SERVICES:-/tmp/mp3-test-services-$(id -u)}/env.sh" ] && services_were_running=1
cleanup() {
  [ -z "$player" ] || kill "$player" 2>/dev/null || true
  [ $installed -eq 0 ] || "${apt[@]}" purge mp3 </dev/null >/dev/null || true
  [ $services_were_running -eq 1 ] || bash tests/services.sh stop
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "package test: $*" >&2; exit 1; }
step() { echo "== $* (${SECONDS} s)"; }

step "build and package"
cmake -S . -B build -G Ninja >/dev/null
cmake --build build -j "$(nproc)"
cpack --config build/CPackConfig.cmake -G DEB -B "$work/out" >/dev/null
debs=("$work"/out/mp3_*_*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || fail "cpack made no single mp3_<version>_<arch>.deb"
deb=${debs[0]}
echo "$(basename "$deb")"

step "contents"
dpkg-deb -x "$deb" "$work/root"
contents=$(cd "$work/root" && find . -type f -o -type l | sed 's|^\./|/|' | sort)
for wanted in /usr/bin/mp3 /usr/bin/assocsetup '/usr/lib/.*mp3/mp3player\.so' \
              /usr/share/applications/mp3.desktop /usr/share/metainfo/.*\.metainfo\.xml \
              /usr/share/man/man1/mp3.1.gz /usr/share/man/man1/assocsetup.1.gz \
              /usr/share/doc/mp3/copyright /usr/share/doc/mp3/changelog.gz \
              /usr/share/icons/hicolor/scalable/apps/mp3.svg; do
  grep -qx "$wanted" <<<"$contents" || fail "the package lacks $wanted"
done
for size in 32 48 64 128; do
  icon=$work/root/usr/share/icons/hicolor/${size}x${size}/apps/mp3.png
  [ -f "$icon" ] || fail "no ${size} px icon"
  [ "$(identify -format '%wx%h' "$icon")" = "${size}x${size}" ] || fail "the ${size} px icon has another size"
done
for page in "$work"/root/usr/share/man/man1/*.gz; do
  warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null)
  [ -z "$warnings" ] || fail "$(basename "$page"): $warnings"
done
# The AppStream entry offers the MIME types the desktop entry opens, each on its own.
desktop_types=$(sed -n 's/^MimeType=//p' "$work/root/usr/share/applications/mp3.desktop" | tr ';' '\n' | sed '/^$/d' | sort)
metainfo_types=$(sed -n 's|.*<mediatype>\(.*\)</mediatype>.*|\1|p' "$work"/root/usr/share/metainfo/*.metainfo.xml | sort)
[ -n "$desktop_types" ] && [ "$desktop_types" = "$metainfo_types" ] ||
  fail "the AppStream entry's MIME types ($metainfo_types) are not the desktop entry's ($desktop_types)"
depends=$(dpkg-deb -f "$deb" Depends)
for library in libcurl4 libpulse0 libmpg123-0 libqt6widgets6 qt6-qpa-plugins qt6-translations-l10n; do
  grep -q "\b$library\b" <<<"$depends" || fail "Depends lacks $library: $depends"
done

step "lintian, appstreamcli, desktop-file-validate"
lintian --fail-on error,warning "$deb"
appstreamcli validate --no-net "$work"/root/usr/share/metainfo/*.metainfo.xml
desktop-file-validate "$work/root/usr/share/applications/mp3.desktop"

step "install"
if dpkg-query -W -f='${db:Status-Status}' mp3 2>/dev/null | grep -qv '^not-installed$'; then
  fail "a package named mp3 is on this machine already; this test installs and removes its own"
fi
while read -r path; do
  [ ! -e "$path" ] || fail "$path exists before the package is installed"
done <<<"$contents"
installed=1
"${apt[@]}" install --no-install-recommends "$deb" </dev/null >/dev/null
[ "$(dpkg-query -W -f='${db:Status-Status}' mp3)" = installed ] || fail "mp3 is not installed"
mapfile -t owned < <(dpkg-query -L mp3)

step "start from the menu entry"
env_file=$(bash tests/services.sh start)
# shellcheck disable=SC1090
. "$env_file"
entry=/usr/share/applications/mp3.desktop
read -ra command <<<"$(sed -n 's/^Exec=//p' "$entry" | sed 's/ *%[fFuUick]//g')"
window_class=$(sed -n 's/^StartupWMClass=//p' "$entry")
mkdir -m 700 "$work/home" "$work/runtime"
env -i PATH=/usr/bin:/bin HOME="$work/home" XDG_RUNTIME_DIR="$work/runtime" DISPLAY="$DISPLAY" \
  PULSE_SERVER="$PULSE_SERVER" DBUS_SESSION_BUS_ADDRESS="$DBUS_SESSION_BUS_ADDRESS" \
  "${command[@]}" >"$work/player.log" 2>&1 &
player=$!
window=""
for _ in $(seq 600); do
  window=$(xdotool search --all --onlyvisible --pid "$player" --classname mp3 2>/dev/null | head -n 1 || true)
  [ -n "$window" ] && break
  kill -0 "$player" 2>/dev/null || fail "the player ended before its window showed: $(cat "$work/player.log")"
  sleep 0.1
done
[ -n "$window" ] || fail "no window of /usr/bin/mp3 within 60 s"
xprop -id "$window" WM_CLASS | grep -q "\"$window_class\"\$" || fail "the window's class is not $window_class"
echo "window $window"
kill "$player"
wait "$player" || true
player=""

step "remove"
"${apt[@]}" remove mp3 </dev/null >/dev/null
status=$(dpkg-query -W -f='${db:Status-Status}' mp3 2>/dev/null || echo not-installed)
# dpkg keeps the record of a removed package with a postrm until it is purged.
[[ $status =~ ^(not-installed|config-files)$ ]] || fail "mp3 is still $status"
for path in "${owned[@]}"; do
  if [ -d "$path" ] && [ ! -L "$path" ]; then
    # Folders stay when another package owns them too.
    dpkg-query -S "$path" >/dev/null 2>&1 || fail "$path is left behind"
  elif [ -e "$path" ] || [ -L "$path" ]; then
    fail "$path is left behind"
  fi
done
"${apt[@]}" purge mp3 </dev/null >/dev/null
installed=0
dpkg-query -W mp3 >/dev/null 2>&1 && fail "dpkg still knows mp3 after its purge"
echo "package test passed (${SECONDS} s)"
