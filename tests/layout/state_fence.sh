#!/bin/bash
# Each subsystem's state struct is known only in its own folder and where the form builds
# it: no other part of the player includes its header.
set -u
src=${1:?usage: state_fence.sh PLAYER_SOURCE_FOLDER}
status=0
for part in playback playlist radio shell; do
    header="$part/${part}_state.h"
    while IFS= read -r file; do
        case "$file" in
        "$src/$part/"* | "$src/state/form.cpp") ;;
        *)
            echo "$file includes $header"
            status=1
            ;;
        esac
    done < <(grep -rlF "#include \"$header\"" "$src")
done
exit $status
