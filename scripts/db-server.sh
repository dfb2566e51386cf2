#!/usr/bin/env bash
# Starts or stops a MariaDB server of our own from Debian's binaries.
#   db-server.sh start DATADIR [--port N] [--bind ADDR] [-- SERVER OPTIONS...]   (no --port: socket only)
#   db-server.sh stop DATADIR
#   db-server.sh status DATADIR
#   db-server.sh cluster DIR [--nodes N] [-- SERVER OPTIONS...]   a Galera cluster of N nodes (3)
#   db-server.sh cluster-stop DIR
#   db-server.sh cluster-node DIR I start|stop|kill               one node out of / into the cluster
# A cluster's node I lives in DIR/noI (a server as above: DIR/noI/mysqld.sock, plus a TCP port on
# loopback); its Galera ports (replication, IST, SST) are chosen free on loopback when the cluster is
# first made and kept in DIR/cluster.conf. The node that was stopped last (Galera's grastate.dat says
# safe_to_bootstrap) starts the cluster again, the others join it and are waited for until synced.
# The socket is DATADIR/mysqld.sock; the server runs as the calling user and the calling user is the
# server's administrator (unix-socket authentication). It runs with the server's durable defaults
# (the log flushed and synced at every commit); throwaway servers may relax that with options after
# "--" (for example --innodb-flush-log-at-trx-commit=2).
# The pid file is trusted only when its process is this folder's server: after a power cut the old
# number may belong to another process, which must be neither taken for the server nor stopped.
set -euo pipefail

cmd=${1:-}; datadir=${2:-}
case "$cmd" in cluster|cluster-stop|cluster-node)
  exec "$(dirname "$0")/db-cluster.sh" "$@" ;;
esac
[[ -n "$cmd" && -n "$datadir" ]] || { echo "uso: $0 start|stop|status PASTA [--port N] [--bind ENDERECO] [-- OPÇÕES]" >&2; exit 2; }
shift 2
port=""; bind="127.0.0.1"; extra=()
while [[ $# -gt 0 ]]; do
  case "$1" in
    --port) port=$2; shift 2 ;;
    --bind) bind=$2; shift 2 ;;
    --) shift; extra=("$@"); break ;;
    *) echo "opção desconhecida: $1" >&2; exit 2 ;;
  esac
done

mkdir -p "$datadir"
datadir=$(cd "$datadir" && pwd)
sock="$datadir/mysqld.sock"
pidf="$datadir/mysqld.pid"
me=$(id -un)
servidor=/usr/sbin/mariadbd

responde() { mariadb-admin --no-defaults --socket="$sock" -u "$me" ping >/dev/null 2>&1; }

# The pid of this folder's server, from the pid file, when that process is a MariaDB server started
# on this folder's data; nothing otherwise.
pid_do_servidor() {
  [[ -f "$pidf" ]] || return 1
  local pid exe
  pid=$(tr -dc '0-9' <"$pidf")
  [[ -n "$pid" && -d "/proc/$pid" ]] || return 1
  exe=$(readlink "/proc/$pid/exe" 2>/dev/null) || return 1
  exe=${exe% (deleted)}
  [[ "$(basename "$exe")" == mariadbd || "$(basename "$exe")" == mysqld ]] || return 1
  tr '\0' '\n' <"/proc/$pid/cmdline" 2>/dev/null | grep -qxF -- "--datadir=$datadir/data" || return 1
  echo "$pid"
}

running() { responde || pid_do_servidor >/dev/null; }

case "$cmd" in
  start)
    if running; then echo "servidor já ativo em $datadir"; exit 0; fi
    # A pid file left behind (power cut, crash) names no server of ours: it goes.
    rm -f "$pidf"
    mkdir -p "$datadir/tmp"
    if [[ ! -d "$datadir/data/mysql" ]]; then
      mkdir -p "$datadir/data"
      # its own temporary folder: servers set up at the same moment must not share /tmp's file names
      mariadb-install-db --no-defaults --user="$me" --datadir="$datadir/data" --tmpdir="$datadir/tmp" \
        --auth-root-authentication-method=socket --skip-test-db >"$datadir/install.log" 2>&1 \
        || { cat "$datadir/install.log" >&2; exit 1; }
    fi
    net=(--skip-networking)
    [[ -n "$port" ]] && net=(--port="$port" --bind-address="$bind")
    # No option file but the folder's own my.cnf, when there is one (a Galera node's: the state
    # transfer scripts read it too, and it sets the memory, which mariabackup refuses from the
    # command line).
    opcoes=(--no-defaults) memoria=(--innodb-buffer-pool-size=256M)
    [[ -f "$datadir/my.cnf" ]] && opcoes=(--defaults-file="$datadir/my.cnf") memoria=()
    "$servidor" "${opcoes[@]}" --user="$me" --datadir="$datadir/data" --tmpdir="$datadir/tmp" \
      --socket="$sock" --pid-file="$pidf" "${net[@]}" \
      --character-set-server=utf8mb4 --collation-server=utf8mb4_unicode_ci \
      "${memoria[@]}" "${extra[@]}" \
      --log-error="$datadir/error.log" >/dev/null 2>&1 &
    novo=$!
    # A Galera node joining a cluster first copies the others' data: it may take longer to answer.
    for _ in $(seq 1 $((${VAREKO_DB_ESPERA:-30} * 10))); do
      if responde; then
        echo "servidor ativo: socket $sock${port:+, porta $port}"; exit 0
      fi
      kill -0 "$novo" 2>/dev/null || break
      sleep 0.1
    done
    echo "o servidor não subiu; veja $datadir/error.log" >&2
    tail -20 "$datadir/error.log" >&2 || true
    exit 1 ;;
  stop)
    pid=$(pid_do_servidor || true)
    if responde; then
      mariadb-admin --no-defaults --socket="$sock" -u "$me" shutdown >/dev/null 2>&1 || true
    elif [[ -n "$pid" ]]; then
      kill "$pid" 2>/dev/null || true
    fi
    if [[ -n "$pid" ]]; then
      for _ in $(seq 1 200); do kill -0 "$pid" 2>/dev/null || exit 0; sleep 0.1; done
      # Still the same server (the number cannot have been reused while the process lives).
      [[ "$(pid_do_servidor || true)" == "$pid" ]] && kill -9 "$pid" 2>/dev/null || true
    else
      for _ in $(seq 1 200); do responde || exit 0; sleep 0.1; done
    fi ;;
  status)
    running && echo ativo || { echo parado; exit 1; } ;;
  *) echo "comando desconhecido: $cmd" >&2; exit 2 ;;
esac
