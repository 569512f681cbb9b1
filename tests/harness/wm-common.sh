# wm-common.sh, sourced first by the with-<manager>.sh scripts, whose
# arguments are the program to run and its own: stops with the usage when
# there is none, and makes $dir, the script's own folder (removed when the
# script ends), with "$dir/home" in it for a manager that should read or
# write no user's configuration.
set -u
if [ $# -lt 1 ]; then
  echo "usage: $0 PROGRAM [ARGUMENTS...]" >&2
  exit 2
fi
dir=$(mktemp -d) || exit 1
trap 'rm -rf "$dir"' EXIT
mkdir "$dir/home" || exit 1
