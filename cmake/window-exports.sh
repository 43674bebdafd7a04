#!/bin/sh
# Writes the linker's dynamic list of the executable: every global symbol the window
# module's objects name, defined or not, so that the executable exports what the module
# takes from it (and the one copy of what both hold, such as an inline function's static),
# and nothing more. Usage: window-exports.sh NM OUT OBJECT...
set -eu
nm="$1"
out="$2"
shift 2
{
  echo "{"
  "$nm" -g --format=posix "$@" | awk 'NF >= 2 && length($2) == 1 { print "  \"" $1 "\";" }' | sort -u
  echo "};"
} > "$out.new"
# Unchanged, it leaves the executable's link alone.
if cmp -s "$out.new" "$out"; then rm "$out.new"; else mv "$out.new" "$out"; fi
