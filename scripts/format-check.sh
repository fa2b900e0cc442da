#!/usr/bin/env bash
# format-check.sh [BASE]: the C++ lines that the commits since BASE changed must be formatted as
# .clang-format says. Only those lines are looked at and nothing is rewritten: the differences are
# printed and the check fails. BASE is the argument, else KORVANE_FORMAT_BASE, else the merge base of
# HEAD with the branch main (or origin/main), so a checkout of main itself has nothing to check.
# Without git history, a base or clang-format 14 the check is skipped with a note.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
cd "$here"

skip() { echo "format check skipped: $1"; exit 0; }

command -v git > /dev/null 2>&1 || skip "no git"
git rev-parse --verify -q HEAD > /dev/null 2>&1 || skip "not a git checkout"
formatter=$(command -v clang-format-14 || true)
driver=$(command -v git-clang-format-14 || command -v git-clang-format || true)
[ -n "$formatter" ] && [ -n "$driver" ] || skip "clang-format 14 is not installed"

base=${1:-${KORVANE_FORMAT_BASE:-}}
if [ -n "$base" ]; then
  git rev-parse --verify -q "$base^{commit}" > /dev/null || { echo "format check: no revision '$base'" >&2; exit 1; }
else
  for ref in main origin/main; do
    if git rev-parse --verify -q "$ref^{commit}" > /dev/null; then
      base=$(git merge-base HEAD "$ref" || true)
      [ -n "$base" ] && break
    fi
  done
  [ -n "$base" ] || skip "no base to compare with"
fi

if [ "$(git rev-parse "$base^{commit}")" = "$(git rev-parse HEAD)" ]; then
  echo "format check: no commits since $(git rev-parse --short "$base")"
  exit 0
fi
out=$("$driver" --binary "$formatter" --extensions cpp,h --diff "$base" HEAD 2>&1) || { echo "$out" >&2; exit 1; }
case "$out" in
  ""|"no modified files to format"|"clang-format did not modify any files")
    echo "format check: the lines changed since $(git rev-parse --short "$base") follow .clang-format"
    ;;
  *)
    echo "$out"
    echo "format check: the lines above, changed since $(git rev-parse --short "$base"), do not follow .clang-format" >&2
    echo "(git clang-format-14 $(git rev-parse --short "$base") formats just those lines)" >&2
    exit 1
    ;;
esac
