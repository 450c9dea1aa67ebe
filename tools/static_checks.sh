#!/usr/bin/env bash
# Static analysis of the engine's sources: cppcheck and clang-tidy with a small
# fixed set of checks over io/ board/ eval/ search/ book/ frontend/. Prints every
# finding and exits 1 if there is any. A false positive is suppressed only
# inline, at its line, with a one-line reason.
#
# clang-tidy reads the compile commands of the clang build in build-clang
# (configured here when missing), for both word sizes.
set -uo pipefail
cd "$(dirname "$0")/.."

dirs=(io board eval search book frontend)
status=0

echo "== cppcheck"
if ! cppcheck --enable=warning,performance,portability --std=c++17 --language=c++ --inline-suppr \
    --quiet --error-exitcode=1 -I . "${dirs[@]}"; then
  status=1
fi

echo "== clang-tidy"
checks='-*,bugprone-*,-bugprone-easily-swappable-parameters,performance-*'
checks+=',readability-misleading-indentation,readability-redundant-declaration'
checks+=',readability-redundant-control-flow,readability-inconsistent-declaration-parameter-name'
checks+=',readability-non-const-parameter,readability-container-size-empty,readability-string-compare'
checks+=',readability-delete-null-pointer,readability-misplaced-array-index,readability-redundant-string-cstr'
checks+=',readability-static-definition-in-anonymous-namespace'

if [ ! -f build-clang/compile_commands.json ]; then
  CXX=clang++ cmake -S . -B build-clang -DCMAKE_BUILD_TYPE=Release -DCMAKE_EXPORT_COMPILE_COMMANDS=ON >/dev/null ||
    exit 1
fi
# The 64-bit and 32-bit core libraries only: the checked variant differs from
# the 64-bit one by a define that cppcheck already explores.
db=$(mktemp -d)
trap 'rm -rf "$db"' EXIT
python3 - build-clang/compile_commands.json "$db/compile_commands.json" <<'EOF'
import json, sys
entries = json.load(open(sys.argv[1]))
keep = [e for e in entries if "/core_64.dir/" in e.get("output", e["command"]) or
        "/core_32.dir/" in e.get("output", e["command"])]
json.dump(keep, open(sys.argv[2], "w"))
EOF

files=()
for d in "${dirs[@]}"; do
  for f in "$d"/*.cpp; do [ -e "$f" ] && files+=("$f"); done
done
report=$(printf '%s\n' "${files[@]}" |
  xargs -P "$(nproc 2>/dev/null || echo 2)" -n 1 clang-tidy -p "$db" --quiet --checks="$checks" \
    --header-filter="^$PWD/(io|board|eval|search|book|frontend)/" 2>/dev/null)
# A header's finding is reported once per file that includes it.
findings=$(printf '%s\n' "$report" | grep -E '^[^ ].*: (warning|error): ' | sort -u)
if [ -n "$findings" ]; then
  printf '%s\n' "$findings"
  status=1
fi

if [ $status -eq 0 ]; then echo "no findings"; fi
exit $status
