#!/bin/sh
# Checks that includes between the host's folders point one way:
# core <- platform (gtk, linux) <- app <- bridge. Tests may include anything.
# Usage: check_folder_direction.sh HOST_DIR. Prints each include that points the wrong way.
set -eu
host=${1:?usage: check_folder_direction.sh HOST_DIR}
cd "$host"

# The folders a file in folder $1 may include from.
allowed() {
  case $1 in
    core) echo "core" ;;
    platform) echo "core platform" ;;
    platform/gtk) echo "core platform platform/gtk" ;;
    platform/linux) echo "core platform platform/linux" ;;
    app) echo "core platform app" ;;
    bridge) echo "core platform app bridge" ;;
  esac
}

# The folder an include "$2" of a file in folder $1 names, resolved as the compiler does:
# beside the file, then from the host folder, then from core.
folder_of() {
  if [ -f "$1/$2" ]; then
    dirname "$1/$2"
  elif [ -f "$2" ]; then
    dirname "$2"
  elif [ -f "core/$2" ]; then
    echo core
  fi
}

wrong=0
for dir in core platform platform/gtk platform/linux app bridge; do
  [ -d "$dir" ] || continue
  for file in "$dir"/*.h "$dir"/*.cpp; do
    [ -f "$file" ] || continue
    for name in $(sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\)".*/\1/p' "$file"); do
      target=$(folder_of "$dir" "$name")
      [ -n "$target" ] || continue
      case " $(allowed "$dir") " in
        *" $target "*) ;;
        *)
          echo "$file includes $name from $target/"
          wrong=1
          ;;
      esac
    done
  done
done
[ "$wrong" -eq 0 ] && echo "host folders: includes point one way"
exit "$wrong"
