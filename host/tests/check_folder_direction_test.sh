#!/bin/sh
# The folder check passes the real host and refuses an include that points the wrong way.
set -eu
here=$(dirname "$0")
check="$here/check_folder_direction.sh"
sh "$check" "$here/.." >/dev/null || { echo "the host itself fails the check"; exit 1; }

fixture=$(mktemp -d)
trap 'rm -rf "$fixture"' EXIT
mkdir -p "$fixture/core" "$fixture/platform/gtk" "$fixture/platform/linux" "$fixture/app"
printf '#include "result.h"\n#include "platform/platform.h"\n' >"$fixture/app/commands.h"
printf '#pragma once\n' >"$fixture/core/result.h"
printf '#include "result.h"\n' >"$fixture/platform/platform.h"
printf '#include "platform/platform.h"\n' >"$fixture/platform/gtk/shell.cpp"
sh "$check" "$fixture" >/dev/null || { echo "a clean fixture fails the check"; exit 1; }

for bad in 'core/db.cpp:#include "app/commands.h"' \
  'platform/gtk/shell.cpp:#include "app/commands.h"' \
  'platform/gtk/shell.cpp:#include "platform/linux/keys.h"' \
  'core/db.cpp:#include "platform/platform.h"'; do
  file=${bad%%:*}
  printf '#pragma once\n' >"$fixture/platform/linux/keys.h"
  printf '%s\n' "${bad#*:}" >>"$fixture/$file"
  if output=$(sh "$check" "$fixture"); then
    echo "not refused: $bad"
    exit 1
  fi
  case $output in
    *"$file includes"*) ;;
    *)
      echo "unclear report for $bad: $output"
      exit 1
      ;;
  esac
  sed -i '$d' "$fixture/$file"
done
echo "folder check: ok"
