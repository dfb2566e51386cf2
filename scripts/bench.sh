#!/usr/bin/env bash
# Runs the benchmarks against a throwaway MariaDB server (optimised build in build-bench).
#   scripts/bench.sh [gateway|db|venda|nfce|catalogo|relatorios|carga ...] [-- ARGUMENTS]   (default: all)
# ARGUMENTS go to each benchmark run: the catalogue and reports benchmarks take sizes, e.g.
#   scripts/bench.sh catalogo relatorios -- 100000 300000 1000000
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build="$here/build-bench"
"$here/scripts/deps.sh"
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVAREKO_TESTS=ON -DVAREKO_BENCH=ON >/dev/null
cmake --build "$build" -j"$(nproc)"

. "$here/scripts/servidor-teste.sh"
servidor_teste bench

quais=(); argumentos=()
while [[ $# -gt 0 ]]; do
  if [[ $1 == -- ]]; then shift; argumentos=("$@"); break; fi
  quais+=("$1"); shift
done
[[ ${#quais[@]} -eq 0 ]] && quais=(gateway db venda nfce catalogo relatorios carga)
for b in "${quais[@]}"; do
  exe="$build/bench/bench_$b"
  [[ -x "$exe" ]] || { echo "benchmark $b não existe"; continue; }
  echo "== $b"
  "$exe" "${argumentos[@]}"
done
