#!/usr/bin/env bash
# Runs the benchmarks against a throwaway MariaDB server (optimised build in build-bench).
#   scripts/bench.sh [gateway|db ...]   (default: all)
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build="$here/build-bench"
"$here/scripts/deps.sh"
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVAREKO_TESTS=ON -DVAREKO_BENCH=ON >/dev/null
cmake --build "$build" -j"$(nproc)"

tmp=$(mktemp -d "${TMPDIR:-/tmp}/vareko-bench.XXXXXX")
cleanup() { "$here/scripts/db-server.sh" stop "$tmp/db" >/dev/null 2>&1 || true; rm -rf "$tmp"; }
trap cleanup EXIT INT TERM
"$here/scripts/db-server.sh" start "$tmp/db" >/dev/null
rnd() { tr -dc 'A-Za-z0-9' </dev/urandom | head -c "$1" || true; }
export VAREKO_TESTE_SOCKET="$tmp/db/mysqld.sock" VAREKO_TESTE_SENHA="$(rnd 24)" VAREKO_TESTE_PREFIXO="$(rnd 28)"
export VAREKO_TESTE_SENHA_GERENTE=gerente-bench VAREKO_TESTE_SENHA_CAIXA=caixa-bench

quais=("$@"); [[ ${#quais[@]} -eq 0 ]] && quais=(gateway db)
for b in "${quais[@]}"; do
  exe="$build/bench/bench_$b"
  [[ -x "$exe" ]] || { echo "benchmark $b não existe"; continue; }
  echo "== $b"
  "$exe"
done
