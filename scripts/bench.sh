#!/usr/bin/env bash
# Runs the benchmarks against a throwaway MariaDB server (optimised build in build-bench).
#   scripts/bench.sh [gateway|db|venda|nfce|catalogo|relatorios|carga|carga-cluster ...] [-- ARGUMENTS]
#   (default: all but carga-cluster)
# ARGUMENTS go to each benchmark run: the catalogue and reports benchmarks take sizes, e.g.
#   scripts/bench.sh catalogo relatorios -- 100000 300000 1000000
# carga-cluster runs the load benchmark twice with the same parameters (VAREKO_CARGA_CAIXAS, _VENDAS,
# _ITENS; 8 tills x 500 sales x 20 items by default): on the one server, then on a three-node Galera
# cluster started here (scripts/db-server.sh cluster), one node killed and started again half-way;
# then both side by side. Goal: median ring-up on the cluster within twice the one server's, no sale or
# item lost or doubled, no error reaching a till.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build="$here/build-bench"
"$here/scripts/deps.sh"

quais=(); argumentos=()
while [[ $# -gt 0 ]]; do
  if [[ $1 == -- ]]; then shift; argumentos=("$@"); break; fi
  quais+=("$1"); shift
done
[[ ${#quais[@]} -eq 0 ]] && quais=(gateway db venda nfce catalogo relatorios carga)
alvos=()
for b in "${quais[@]}"; do
  case "$b" in
    carga-cluster) alvos+=(bench_carga) ;;
    *) alvos+=("bench_$b") ;;
  esac
done
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVAREKO_TESTS=ON -DVAREKO_BENCH=ON >/dev/null
cmake --build "$build" -j"$(nproc)" --target "${alvos[@]}"

. "$here/scripts/servidor-teste.sh"
servidor_teste bench

# The "resumo k=v ..." line a load run ends with, as "k v" lines.
resumo() { grep '^resumo ' "$1" | tail -1 | tr ' ' '\n' | sed -n 's/=/ /p'; }
valor() { awk -v k="$2" '$1 == k { print $2 }' <(resumo "$1"); }

carga_cluster() {
  local exe="$build/bench/bench_carga" pasta rc_um=0 rc_cluster=0
  pasta=$(mktemp -d "${TMPDIR:-/tmp}/vareko-carga-cluster.XXXXXX")
  # shellcheck disable=SC2064
  trap "'$here/scripts/db-server.sh' cluster-stop '$pasta/c' >/dev/null 2>&1 || true; rm -rf '$pasta'; \
        parar_servidor_teste" EXIT INT TERM
  echo "== carga num servidor"
  "$exe" | tee "$pasta/um.txt" || rc_um=$?

  echo "== carga num cluster de três nós"
  # each node with the memory of the one server (db-server.sh gives it 256M), so that the two runs
  # differ in the cluster only
  VAREKO_CLUSTER_MEMORIA=256M "$here/scripts/db-server.sh" cluster "$pasta/c" --nodes 3 >/dev/null
  LUMETRA_SENHA="$VAREKO_TESTE_SENHA" VAREKO_PREFIXO_SENHA="$VAREKO_TESTE_PREFIXO" \
    VAREKO_SENHA_GERENTE="$VAREKO_TESTE_SENHA_GERENTE" VAREKO_SENHA_CAIXA="$VAREKO_TESTE_SENHA_CAIXA" \
    "$here/scripts/db-apply.sh" --socket "$pasta/c/no1/mysqld.sock" --database vareko_modelo --demo --test \
    >"$pasta/apply.log" 2>&1 || { cat "$pasta/apply.log" >&2; echo "db-apply.sh pelo nó 1 falhou" >&2; return 1; }
  VAREKO_TESTE_SOCKET="$pasta/c/no1/mysqld.sock" VAREKO_TESTE_MODELO=vareko_modelo VAREKO_CARGA_CLUSTER="$pasta/c" \
    "$exe" | tee "$pasta/cluster.txt" || rc_cluster=$?

  echo "== lado a lado (${VAREKO_CARGA_CAIXAS:-8} caixas x ${VAREKO_CARGA_VENDAS:-500} vendas x ${VAREKO_CARGA_ITENS:-20} itens)"
  printf '  %-34s %16s %16s\n' "" "um servidor" "cluster, 3 nós"
  local k nome
  for k in itens/s vendas/s p50 p90 erros integro; do
    case "$k" in
      p50) nome="registro de um item, mediana (ms)" ;;
      p90) nome="registro de um item, p90 (ms)" ;;
      erros) nome="erros que chegaram a um caixa" ;;
      integro) nome="nada perdido nem dobrado (1 = sim)" ;;
      *) nome=$k ;;
    esac
    printf '  %-34s %16s %16s\n' "$nome" "$(valor "$pasta/um.txt" "$k")" "$(valor "$pasta/cluster.txt" "$k")"
  done
  local m1 m3 dentro
  m1=$(valor "$pasta/um.txt" p50); m3=$(valor "$pasta/cluster.txt" p50)
  dentro=$(awk -v a="$m1" -v b="$m3" 'BEGIN { print (a != "" && b != "" && b <= 2 * a) ? "ok" : "ACIMA" }')
  echo "  meta: mediana no cluster até 2x a de um servidor (${m3:-?} ms <= 2 x ${m1:-?} ms): $dentro;" \
       "nenhum erro num caixa e nada perdido: $([[ $rc_cluster -eq 0 ]] && echo ok || echo FALHOU)"
  [[ $rc_um -eq 0 && $rc_cluster -eq 0 && "$dentro" == ok ]]
}

falhou=0
for b in "${quais[@]}"; do
  if [[ "$b" == carga-cluster ]]; then
    carga_cluster || falhou=1
    continue
  fi
  exe="$build/bench/bench_$b"
  [[ -x "$exe" ]] || { echo "benchmark $b não existe"; continue; }
  echo "== $b"
  "$exe" "${argumentos[@]}"
done
exit "$falhou"
