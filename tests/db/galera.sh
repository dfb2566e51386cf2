#!/usr/bin/env bash
# The database on a three-node Galera cluster started here, in a temporary folder:
#  - db-apply.sh prepares it through node 1, and every node has every table, each InnoDB with a
#    primary key (what Galera replicates);
#  - a payment under way on one node and the closing of its shift committed meanwhile on another
#    cannot both stand: the payment is refused with a deadlock (the caller repeats it), the shift's
#    totals are what closing counted, and the sale is still open; sent at the same instant, many
#    times, every closed shift counts exactly the sales paid on it;
#  - two managers deactivated on two nodes at once leave the company one;
#  - the procedures' contract (tst_contract) holds when the program talks to node 2;
#  - tst_galera: a call on node 1 refused because node 2 committed the same row first is repeated
#    and succeeds; the connection check sees a synced node as online, and node 1 cut off from the
#    others (stopped with SIGSTOP: it loses the quorum) as offline, until they are back.
#  - tst_galera_falhas: the till, its settings listing the three nodes, survives the node it is on
#    killed or hung in a sale, at payment, after the close and in a withdrawal, and a node rejoining
#    while it sells; every sale checked on every node.
#  - with the program and the fiscal stand-in, the whole shift (tests/e2e/turno.sh) unchanged on a
#    real display, the program's settings listing the three nodes.
#   galera.sh TST_CONTRACT TST_GALERA TST_GALERA_FALHAS [VAREKO SEFAZ_TESTE]
set -euo pipefail
raiz=$(cd "$(dirname "$0")/../.." && pwd)
contrato=$1 galera=$2 falhas=$3
tmp=$(mktemp -d "${TMPDIR:-/tmp}/vareko-galera.XXXXXX")
parados=()
parar() {
  [[ ${#parados[@]} -gt 0 ]] && kill -CONT "${parados[@]}" 2>/dev/null
  for f in "$tmp"/c/no*/mysqld.pid; do kill -CONT "$(tr -dc '0-9' <"$f" 2>/dev/null)" 2>/dev/null || true; done
  "$raiz/scripts/db-server.sh" cluster-stop "$tmp/c" >/dev/null 2>&1 || true
  rm -rf "$tmp"
}
trap parar EXIT INT TERM
falha() { echo "FALHA: $*" >&2; exit 1; }

"$raiz/scripts/db-server.sh" cluster "$tmp/c" --nodes 3 >/dev/null
no() { mariadb --no-defaults --socket="$tmp/c/no$1/mysqld.sock" --default-character-set=utf8mb4 -N -B "${@:2}"; }

rnd() { tr -dc 'A-Za-z0-9' </dev/urandom | head -c "$1" || true; }
export VAREKO_TESTE_SENHA="$(rnd 24)" VAREKO_TESTE_PREFIXO="$(rnd 28)"
export VAREKO_TESTE_SENHA_GERENTE=gerente-galera VAREKO_TESTE_SENHA_CAIXA=caixa-galera
LUMETRA_SENHA="$VAREKO_TESTE_SENHA" VAREKO_PREFIXO_SENHA="$VAREKO_TESTE_PREFIXO" \
  VAREKO_SENHA_GERENTE="$VAREKO_TESTE_SENHA_GERENTE" VAREKO_SENHA_CAIXA="$VAREKO_TESTE_SENHA_CAIXA" \
  "$raiz/scripts/db-apply.sh" --socket "$tmp/c/no1/mysqld.sock" --database vareko_modelo --demo --test \
  >"$tmp/apply.log" 2>&1 || { cat "$tmp/apply.log" >&2; falha "db-apply.sh pelo nó 1"; }

# Every node has the same tables, all InnoDB with a primary key.
tabelas="SELECT t.TABLE_NAME, t.ENGINE,
                EXISTS (SELECT 1 FROM information_schema.TABLE_CONSTRAINTS c
                         WHERE c.TABLE_SCHEMA = t.TABLE_SCHEMA AND c.TABLE_NAME = t.TABLE_NAME
                           AND c.CONSTRAINT_TYPE = 'PRIMARY KEY')
           FROM information_schema.TABLES t
          WHERE t.TABLE_SCHEMA = 'vareko_modelo' AND t.TABLE_TYPE = 'BASE TABLE' ORDER BY 1"
no 1 -e "$tabelas" >"$tmp/tabelas1"
[[ $(wc -l <"$tmp/tabelas1") -ge 10 ]] || falha "poucas tabelas no nó 1"
for i in 2 3; do
  no "$i" -e "$tabelas" | diff "$tmp/tabelas1" - >&2 || falha "as tabelas do nó $i diferem das do nó 1"
done
ruins=$(awk -F'\t' '$2 != "InnoDB" || $3 != 1' "$tmp/tabelas1")
[[ -z "$ruins" ]] || falha "tabelas que o Galera não replica (motor, chave primária): $ruins"

# A payment on node 1 and the closing of its shift on node 3 at the same time.
cnpj="'11.222.333/0001-81'"
no 1 vareko_modelo -e "CALL SP_AbrirCaixa(1, 1, 100, 1, $cnpj)"
venda=$(no 1 vareko_modelo -e "CALL SP_InserirPedidoVenda(NOW(), 0, 0, 0, 10, 1, 1, $cnpj); SELECT @VendaIniciada")
[[ "$venda" =~ ^[0-9]+$ ]] || falha "venda não iniciada: $venda"
no 1 vareko_modelo -e "START TRANSACTION;
  CALL SP_AlterarPedidoVenda(NOW(), 0, 0, 0, 10, 0, 0, 10, 0, 0, 0, 0, $venda, 1, $cnpj);
  SELECT SLEEP(6); COMMIT" >"$tmp/pagamento.log" 2>&1 &
pagamento=$!
sleep 2
no 3 vareko_modelo -e "CALL SP_FechamentoCaixa(100, 100, 0, 0, 0, 0, 0, 0, 0, 1, 1, $cnpj, 0)"
pago=0; wait "$pagamento" || pago=$?
[[ $pago -ne 0 ]] && grep -q "1213" "$tmp/pagamento.log" \
  || falha "o pagamento e o fechamento do turno valeram os dois: $(cat "$tmp/pagamento.log")"
for i in 1 2 3; do
  estado=$(no "$i" vareko_modelo -e "SELECT Estatus FROM PedidoVenda WHERE Codigo = $venda;
    SELECT DinheiroLancado, DataFechamento IS NOT NULL FROM MovimentoCaixa WHERE CaixaID = 1" | tr '\n\t' '  ')
  [[ "$estado" == "ABERTO 0.0000 1 " ]] || falha "nó $i depois do conflito: $estado"
done

# Payment on node 1 and closing on node 3 sent at the same instant: whichever stands, every closed
# shift has counted exactly the sales paid on it.
for _ in $(seq 1 15); do
  no 1 vareko_modelo -e "CALL SP_AbrirCaixa(1, 1, 100, 1, $cnpj)" 2>/dev/null || true
  venda=$(no 1 vareko_modelo -e "CALL SP_InserirPedidoVenda(NOW(), 0, 0, 0, 10, 1, 1, $cnpj); SELECT @VendaIniciada")
  sleep 0.2
  no 1 vareko_modelo -e "CALL SP_AlterarPedidoVenda(NOW(), 0, 0, 0, 10, 0, 0, 10, 0, 0, 0, 0, $venda, 1, $cnpj)" \
    >/dev/null 2>&1 &
  pagamento=$!
  no 3 vareko_modelo -e "CALL SP_FechamentoCaixa(100, 100, 0, 0, 0, 0, 0, 0, 0, 1, 1, $cnpj, 0)" >/dev/null 2>&1 &
  fechamento=$!
  wait "$pagamento" || true
  wait "$fechamento" || true
  sleep 0.3
done
sleep 1
errados=$(no 2 vareko_modelo -e "SELECT m.MovimentoID FROM MovimentoCaixa m
  WHERE m.DataFechamento IS NOT NULL
    AND m.DinheiroLancado <> (SELECT COALESCE(SUM(p.Dinheiro), 0) FROM PedidoVenda p
                               WHERE p.MovimentoID = m.MovimentoID AND p.Estatus = 'FECHADO')")
[[ -z "$errados" ]] || falha "turnos fechados sem contar vendas pagas neles: $errados"

# Two managers deactivated on two nodes at the same time: the company keeps one (the later commit is
# refused, as the rule's row was written by both).
no 1 vareko_modelo -e "INSERT INTO Usuario (CodEmpresa, Nome, Senha, Gerente, TCaixa, Ativo)
  SELECT CodEmpresa, 'gerente2', Senha, 1, 0, 1 FROM Usuario WHERE CodEmpresa = 1 AND Nome = 'gerente'"
g1=$(no 1 vareko_modelo -e "SELECT Codigo FROM Usuario WHERE CodEmpresa = 1 AND Nome = 'gerente'")
g2=$(no 1 vareko_modelo -e "SELECT Codigo FROM Usuario WHERE CodEmpresa = 1 AND Nome = 'gerente2'")
sleep 0.5
no 1 vareko_modelo -e "START TRANSACTION; CALL SP_DeletarUsuario($g1, 1, $cnpj); SELECT SLEEP(4); COMMIT" \
  >"$tmp/gerente.log" 2>&1 &
primeiro=$!
sleep 1.5
no 3 vareko_modelo -e "CALL SP_DeletarUsuario($g2, 1, $cnpj)"
desativou=0; wait "$primeiro" || desativou=$?
sleep 0.5
for i in 1 2 3; do
  ativos=$(no "$i" vareko_modelo -e "SELECT COUNT(*) FROM Usuario WHERE CodEmpresa = 1 AND Gerente = 1 AND Ativo = 1")
  [[ "$ativos" == 1 ]] || falha "nó $i: $ativos gerentes ativos depois de dois desativados ao mesmo tempo"
done
[[ $desativou -ne 0 ]] && grep -q 1213 "$tmp/gerente.log" || falha "a desativação no nó 1 valeu: $(cat "$tmp/gerente.log")"
no 1 vareko_modelo -e "DELETE FROM Usuario WHERE Codigo = $g2; UPDATE Usuario SET Ativo = 1 WHERE Codigo = $g1"

# The procedures' contract, through node 2.
VAREKO_TESTE_SOCKET="$tmp/c/no2/mysqld.sock" VAREKO_TESTE_MODELO=vareko_modelo "$contrato" \
  || falha "contrato dos procedimentos pelo nó 2"
# A conflict with node 2 and the connection check on synced nodes, then on node 1 cut off from the
# other two.
sondar() {
  VAREKO_TESTE_SOCKET="$tmp/c/no$1/mysqld.sock" VAREKO_TESTE_MODELO=vareko_modelo VAREKO_SONDA_ESPERADA=$2 \
    "$galera" >"$tmp/sonda.log" 2>&1 || { cat "$tmp/sonda.log" >&2; falha "tst_galera no nó $1 ($2)"; }
}
estado() { no 1 -e "SHOW GLOBAL STATUS LIKE 'wsrep_cluster_status'" | cut -f2; }
esperar_estado() {
  for _ in $(seq 1 600); do [[ "$(estado)" == "$1" ]] && return 0; sleep 0.1; done
  falha "o nó 1 não chegou a $1 (está $(estado))"
}
sondar 2 online
VAREKO_GALERA_OUTRO_SOCKET="$tmp/c/no2/mysqld.sock" sondar 1 online
grep -q "^PASS .*conflictWithAnotherNodeIsRetriedOutsideTransactions" "$tmp/sonda.log" \
  || { cat "$tmp/sonda.log" >&2; falha "o conflito entre nós não foi testado"; }
parados=("$(tr -dc '0-9' <"$tmp/c/no2/mysqld.pid")" "$(tr -dc '0-9' <"$tmp/c/no3/mysqld.pid")")
kill -STOP "${parados[@]}"
esperar_estado non-Primary
sondar 1 offline
kill -CONT "${parados[@]}"
parados=()
esperar_estado Primary
for _ in $(seq 1 600); do
  [[ "$(no 1 -e "SHOW GLOBAL STATUS LIKE 'wsrep_local_state'" | cut -f2)" == 4 ]] && break
  sleep 0.1
done
sondar 1 online

# The till on the cluster, its nodes killed and hung under it.
VAREKO_TESTE_SOCKET="$tmp/c/no1/mysqld.sock" VAREKO_TESTE_MODELO=vareko_modelo VAREKO_GALERA_PASTA="$tmp/c" \
  "$falhas" || falha "o caixa no cluster (tst_galera_falhas)"

# The whole shift on the cluster, as on one server.
if [[ -n "${4:-}" ]]; then
  VAREKO_E2E_CLUSTER="$tmp/c" ASAN_OPTIONS=detect_leaks=0:abort_on_error=0:strict_string_checks=0 \
    bash "$raiz/tests/e2e/turno.sh" "$4" "$raiz" "$5" || falha "o turno inteiro no cluster"
fi
echo "galera ok"
