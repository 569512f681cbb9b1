#!/bin/sh
# from-folder.sh LENGTH PROGRAM [ARGUMENTS...]
# Runs a copy of PROGRAM from a folder whose path is LENGTH characters long
# (at least that of a new folder under /tmp), so that what the program shows
# of its own folder is tested with a short path and a long one, wherever the
# build lies. The folder goes with the program's end, whose exit status is
# returned.
set -u
if [ $# -lt 2 ]; then
  echo "usage: $0 LENGTH PROGRAM [ARGUMENTS...]" >&2
  exit 2
fi
length=$1
program=$2
shift 2
base=$(mktemp -d /tmp/vXXXXXX) || exit 1
trap 'rm -rf "$base"' EXIT
folder=$base
pad=$((length - ${#base} - 1))
if [ "$pad" -gt 0 ]; then
  folder=$base/$(printf '%*s' "$pad" '' | tr ' ' 'f')
  mkdir "$folder" || exit 1
fi
echo "running from $folder (${#folder} characters)"
cp "$program" "$folder/" || exit 1
"$folder/$(basename "$program")" "$@"
status=$?
exit $status
