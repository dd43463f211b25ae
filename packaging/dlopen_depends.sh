#!/usr/bin/env bash
# Prints the Debian dependencies of libraries that the programs open with dlopen, which
# dpkg-shlibdeps cannot see in the binaries: for each soname, the dependency that its
# package's shlibs file declares, as dpkg-shlibdeps would write it, joined by ", ".
#   dlopen_depends.sh [--optional] soname...
# A soname that no installed package provides fails, or with --optional is left out.
set -euo pipefail
optional=0
if [ "${1:-}" = --optional ]; then optional=1; shift; fi
arch=$(dpkg --print-architecture)
depends=()
for soname in "$@"; do
  package=$( (dpkg-query -S "*/$soname" 2>/dev/null || true) | sed -n "/^[^:]*:$arch: /{s/: .*//p;q}")
  shlibs=${package:+$(dpkg-query --control-path "$package" shlibs 2>/dev/null || true)}
  name=${soname%.so.*} version=${soname##*.so.}
  depend=""
  [ -n "$shlibs" ] && depend=$(awk -v n="$name" -v v="$version" \
    '$1 == n && $2 == v { $1 = $2 = ""; sub(/^ +/, ""); print; exit }' "$shlibs")
  if [ -z "$depend" ]; then
    echo "dlopen_depends: no installed package declares $soname" >&2
    [ $optional -eq 1 ] && continue
    exit 1
  fi
  depends+=("$depend")
done
(IFS=,; echo "${depends[*]}") | sed 's/,/, /g'
