#!/usr/bin/env bash
# A MariaDB Galera cluster on this machine, its nodes servers of scripts/db-server.sh; called through it:
#   db-server.sh cluster DIR [--nodes N] [-- SERVER OPTIONS...]   starts the cluster (N nodes, 3 by default)
#   db-server.sh cluster-stop DIR                                 stops every node, the first one last
#   db-server.sh cluster-node DIR I start|stop|kill               one node into / out of the running cluster
# Node I: DIR/noI (socket DIR/noI/mysqld.sock, a client port on 127.0.0.1). Galera's replication, IST and
# SST ports and the client ports are chosen free on loopback when the cluster is first made and kept in
# DIR/cluster.conf, so that a node restarted later finds the others where they were. The node started
# with --wsrep-new-cluster is the one Galera left safe to bootstrap (the last one stopped; node 1 for a
# new cluster); the others join it by state transfer (rsync, or IST from the others' cache) and are
# waited for until synced. Small memory settings: the nodes of a test cluster share one machine
# (VAREKO_CLUSTER_MEMORIA, when the cluster is made: each node's InnoDB buffer pool, 32M by default;
# kept in DIR/cluster.conf for the nodes restarted later). SERVER OPTIONS are kept in DIR/extra.conf
# for every start of a node; a --wsrep-provider-options=... among them adds to the node's own provider
# options (e.g. "gcomm.thread_prio=rr:2") instead of replacing them.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
cmd=${1:-}; dir=${2:-}
[[ -n "$cmd" && -n "$dir" ]] || { echo "uso: db-server.sh cluster|cluster-stop|cluster-node PASTA ..." >&2; exit 2; }
shift 2
mkdir -p "$dir"
dir=$(cd "$dir" && pwd)
conf="$dir/cluster.conf"
me=$(id -un)

porta_livre() {
  /usr/bin/python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'
}

# DIR/cluster.conf: nos=N, memoria (the buffer pool) and, for each node I, cliente_I, galera_I, ist_I,
# sst_I (ports), extra options.
criar_conf() {
  local n=$1 i
  [[ "${VAREKO_CLUSTER_MEMORIA:-32M}" =~ ^[0-9]+[KMG]?$ ]] \
    || { echo "VAREKO_CLUSTER_MEMORIA inválida: $VAREKO_CLUSTER_MEMORIA (por exemplo 256M)" >&2; exit 2; }
  {
    echo "nos=$n"
    echo "memoria=${VAREKO_CLUSTER_MEMORIA:-32M}"
    for i in $(seq 1 "$n"); do
      echo "cliente_$i=$(porta_livre) galera_$i=$(porta_livre) ist_$i=$(porta_livre) sst_$i=$(porta_livre)"
    done
  } >"$conf"
}

ler_conf() {
  [[ -f "$conf" ]] || { echo "nenhum cluster em $dir" >&2; exit 1; }
  # shellcheck disable=SC1090
  . "$conf"
}

# A joining node copies the others' data with mariabackup when installed (Debian's mariadb-backup),
# with rsync otherwise. (rsync's daemon, run by root, switches to the user "nobody": a node run by root,
# as on a test machine, needs mariabackup.)
sst=rsync
command -v mariabackup >/dev/null && sst=mariabackup

status_wsrep() {
  mariadb --no-defaults --socket="$dir/no$1/mysqld.sock" -u "$me" -N -B \
    -e "SHOW GLOBAL STATUS LIKE '$2'" 2>/dev/null | cut -f2
}

# A node killed or crashed left its place in the cluster's history unknown (seqno -1 in grastate.dat):
# it is read from InnoDB first, as Debian's galera_recovery does, and handed to the start
# (--wsrep-start-position), so that the node catches up by IST from the others' cache instead of a
# whole copy of the data. Adds to `opcoes`; without a position found, the node starts as it would.
recuperar_posicao() {
  local i=$1 log posicao
  grep -qs '^seqno: *-1' "$dir/no$i/data/grastate.dat" || return 0
  log="$dir/no$i/recuperacao.log"
  mariadbd --defaults-file="$dir/no$i/my.cnf" --user="$me" --datadir="$dir/no$i/data" \
    --tmpdir="$dir/no$i/tmp" "${opcoes[@]}" --wsrep-recover --disable-log-error 2>"$log" || true
  posicao=$(sed -n 's/.*WSREP: Recovered position: *//p' "$log" | tail -1)
  [[ "$posicao" =~ ^[0-9a-f-]+:-?[0-9]+$ ]] && opcoes+=(--wsrep-start-position="$posicao")
  return 0
}

# Starts node I (bootstrapping a new cluster when the second argument is "novo") and waits until synced.
iniciar_no() {
  local i=$1 modo=${2:-} j enderecos="" porta_g porta_i porta_s porta_c
  for j in $(seq 1 "$nos"); do
    porta_g="galera_$j"
    enderecos+="${enderecos:+,}127.0.0.1:${!porta_g}"
  done
  porta_g="galera_$i"; porta_i="ist_$i"; porta_s="sst_$i"; porta_c="cliente_$i"
  # provider options given after "--" when the cluster was made join the node's own
  local provedor="gmcast.listen_addr=tcp://127.0.0.1:${!porta_g};ist.recv_addr=127.0.0.1:${!porta_i};gcache.size=32M"
  local extras=() linha
  if [[ -f "$dir/extra.conf" ]]; then
    while IFS= read -r linha; do
      if [[ -z "$linha" ]]; then continue
      elif [[ "$linha" == --wsrep-provider-options=* ]]; then provedor+=";${linha#*=}"; else extras+=("$linha"); fi
    done <"$dir/extra.conf"
  fi
  local opcoes=(--wsrep-on=ON --wsrep-provider=/usr/lib/galera/libgalera_smm.so
    --wsrep-cluster-name=vareko --wsrep-node-name="no$i"
    --wsrep-cluster-address="gcomm://$enderecos" --wsrep-node-address="127.0.0.1:${!porta_g}"
    --wsrep-node-incoming-address="127.0.0.1:${!porta_c}"
    --wsrep-provider-options="$provedor"
    --wsrep-sst-method="$sst" --wsrep-sst-receive-address="127.0.0.1:${!porta_s}"
    --binlog-format=ROW --innodb-autoinc-lock-mode=2 --default-storage-engine=InnoDB
    --performance-schema=OFF --innodb-flush-log-at-trx-commit=2)
  [[ "$modo" == novo ]] && opcoes+=(--wsrep-new-cluster)
  # The node's own option file: the state transfer scripts read it (and no longer the machine's
  # /etc/mysql, whose paths are another server's); their logs go to the node's error log.
  mkdir -p "$dir/no$i"
  printf '%s\n' '[mysqld]' "innodb-buffer-pool-size=${memoria:-32M}" '[sst]' 'sst-syslog=-1' 'sst-log-archive=0' >"$dir/no$i/my.cnf"
  opcoes+=("${extras[@]}")
  [[ "$modo" != novo ]] && recuperar_posicao "$i"
  VAREKO_DB_ESPERA=180 "$here/db-server.sh" start "$dir/no$i" --port "${!porta_c}" -- "${opcoes[@]}" >/dev/null
  for _ in $(seq 1 1800); do
    [[ "$(status_wsrep "$i" wsrep_local_state_comment)" == Synced ]] && { echo "nó $i sincronizado"; return 0; }
    "$here/db-server.sh" status "$dir/no$i" >/dev/null || break
    sleep 0.1
  done
  echo "o nó $i não sincronizou; veja $dir/no$i/error.log" >&2
  tail -20 "$dir/no$i/error.log" >&2 || true
  return 1
}

# The node Galera marked safe to bootstrap from (the last to leave the cluster); 1 for a new cluster.
no_inicial() {
  local i
  for i in $(seq 1 "$nos"); do
    grep -qs '^safe_to_bootstrap: *1' "$dir/no$i/data/grastate.dat" && { echo "$i"; return; }
  done
  if ls "$dir"/no*/data/grastate.dat >/dev/null 2>&1; then
    echo "nenhum nó marcado seguro para reiniciar o cluster (safe_to_bootstrap): confira o seqno de cada" \
      "$dir/noI/data/grastate.dat e marque o mais adiantado" >&2
    return 1
  fi
  echo 1
}

case "$cmd" in
  cluster)
    n=3
    while [[ $# -gt 0 ]]; do
      case "$1" in
        --nodes) n=$2; shift 2 ;;
        --) shift; printf '%s\n' "$@" >"$dir/extra.conf"; break ;;
        *) echo "opção desconhecida: $1" >&2; exit 2 ;;
      esac
    done
    [[ -f "$conf" ]] || criar_conf "$n"
    ler_conf
    primeiro=$(no_inicial)
    iniciar_no "$primeiro" novo
    for i in $(seq 1 "$nos"); do [[ $i == "$primeiro" ]] || iniciar_no "$i"; done
    echo "cluster ativo: $nos nós em $dir" ;;
  cluster-stop)
    ler_conf
    for i in $(seq "$nos" -1 1); do "$here/db-server.sh" stop "$dir/no$i"; done ;;
  cluster-node)
    ler_conf
    i=${1:-}; acao=${2:-}
    [[ "$i" =~ ^[0-9]+$ && $i -ge 1 && $i -le $nos ]] || { echo "nó inválido: $i" >&2; exit 2; }
    case "$acao" in
      start) iniciar_no "$i" ;;
      stop) "$here/db-server.sh" stop "$dir/no$i" ;;
      kill)
        pid=$(tr -dc '0-9' <"$dir/no$i/mysqld.pid" 2>/dev/null || true)
        [[ -n "$pid" ]] && tr '\0' '\n' <"/proc/$pid/cmdline" 2>/dev/null | grep -qxF -- "--datadir=$dir/no$i/data" \
          && kill -9 "$pid"
        for _ in $(seq 1 100); do "$here/db-server.sh" status "$dir/no$i" >/dev/null || exit 0; sleep 0.1; done
        exit 1 ;;
      *) echo "ação desconhecida: $acao (start|stop|kill)" >&2; exit 2 ;;
    esac ;;
  *) echo "comando desconhecido: $cmd" >&2; exit 2 ;;
esac
