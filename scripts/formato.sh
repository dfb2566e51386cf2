#!/usr/bin/env bash
# The root .clang-format on every C++ file the repository tracks.
#   scripts/formato.sh              reformats them in place
#   scripts/formato.sh --verificar  lists the files that differ from it and fails when any does
#                                   (the test suite runs this)
set -euo pipefail
cd "$(dirname "$0")/.."
command -v clang-format >/dev/null || scripts/deps.sh
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  mapfile -t arquivos < <(git ls-files '*.cpp' '*.h')
else
  mapfile -t arquivos < <(find src tests bench -name '*.cpp' -o -name '*.h' | sort)
fi
if [[ "${1:-}" != --verificar ]]; then
  clang-format -i "${arquivos[@]}"
  exit 0
fi
# One clang-format for all the files: it names each file that differs (and where), and fails.
if ! saida=$(clang-format --dry-run --Werror "${arquivos[@]}" 2>&1); then
  echo "Fora do formato de .clang-format (corrija com scripts/formato.sh):" >&2
  grep -o '^[^:]*\.\(cpp\|h\):' <<<"$saida" | sort -u | sed 's/:$//; s/^/  /' >&2
  exit 1
fi
echo "formato ok: ${#arquivos[@]} arquivos"
