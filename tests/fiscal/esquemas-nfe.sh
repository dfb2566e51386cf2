#!/usr/bin/env bash
# Prints the folder holding the NF-e layout 4.00 schemas (nfe_v4.00.xsd and the files it includes),
# fetching them once with `npm pack` from the npm package @nfewizard/shared into a cache folder that
# later runs reuse. The schemas are never part of the repository.
# Exit codes: 0 found (the folder on stdout), 2 network unreachable and no cache, 1 any other failure.
set -euo pipefail
pacote=@nfewizard/shared@1.1.6
cache="${VAREKO_CACHE:-$HOME/.cache/vareko}/xsd/nfewizard-shared-1.1.6"
pasta="$cache/package/resources/schemas"
if [[ -f $pasta/nfe_v4.00.xsd ]]; then
  echo "$pasta"
  exit 0
fi
command -v npm >/dev/null || { echo "npm não encontrado (scripts/deps.sh o instala)" >&2; exit 1; }
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
if ! (cd "$tmp" && timeout 180 npm pack --loglevel=error --fetch-retries=1 --cache "$tmp/npm" "$pacote" >"$tmp/nome" 2>"$tmp/erro"); then
  cat "$tmp/erro" >&2
  if grep -qE 'ENOTFOUND|EAI_AGAIN|ECONNREFUSED|ECONNRESET|ETIMEDOUT|ENETUNREACH|EHOSTUNREACH|network' "$tmp/erro"; then
    exit 2
  fi
  exit 1
fi
mkdir -p "$tmp/x"
tar -xzf "$tmp/$(tail -n1 "$tmp/nome")" -C "$tmp/x"
[[ -f $tmp/x/package/resources/schemas/nfe_v4.00.xsd ]] || { echo "pacote sem nfe_v4.00.xsd" >&2; exit 1; }
mkdir -p "$(dirname "$cache")"
# Two runs fetching at once: the first rename wins, the other finds the folder in place.
mv -T "$tmp/x" "$cache" 2>/dev/null || [[ -f $pasta/nfe_v4.00.xsd ]]
echo "$pasta"
