#!/usr/bin/env bash
# Starts or stops a MariaDB server of our own from Debian's binaries.
#   db-server.sh start DATADIR [--port N] [--bind ADDR]   (no --port: socket only)
#   db-server.sh stop DATADIR
#   db-server.sh status DATADIR
# The socket is DATADIR/mysqld.sock; the server runs as the calling user and
# the calling user is the server's administrator (unix-socket authentication).
set -euo pipefail

cmd=${1:-}; datadir=${2:-}
[[ -n "$cmd" && -n "$datadir" ]] || { echo "uso: $0 start|stop|status PASTA [--port N] [--bind ENDERECO]" >&2; exit 2; }
shift 2
port=""; bind="127.0.0.1"
while [[ $# -gt 0 ]]; do
  case "$1" in
    --port) port=$2; shift 2 ;;
    --bind) bind=$2; shift 2 ;;
    *) echo "opção desconhecida: $1" >&2; exit 2 ;;
  esac
done

mkdir -p "$datadir"
datadir=$(cd "$datadir" && pwd)
sock="$datadir/mysqld.sock"
pidf="$datadir/mysqld.pid"
me=$(id -un)

running() { [[ -f "$pidf" ]] && kill -0 "$(cat "$pidf")" 2>/dev/null; }

case "$cmd" in
  start)
    if running; then echo "servidor já ativo em $datadir"; exit 0; fi
    if [[ ! -d "$datadir/data/mysql" ]]; then
      mkdir -p "$datadir/data"
      mariadb-install-db --no-defaults --user="$me" --datadir="$datadir/data" \
        --auth-root-authentication-method=socket --skip-test-db >"$datadir/install.log" 2>&1 \
        || { cat "$datadir/install.log" >&2; exit 1; }
    fi
    net=(--skip-networking)
    [[ -n "$port" ]] && net=(--port="$port" --bind-address="$bind")
    mkdir -p "$datadir/tmp"
    /usr/sbin/mariadbd --no-defaults --user="$me" --datadir="$datadir/data" --tmpdir="$datadir/tmp" \
      --socket="$sock" --pid-file="$pidf" "${net[@]}" \
      --character-set-server=utf8mb4 --collation-server=utf8mb4_unicode_ci \
      --innodb-buffer-pool-size=256M --innodb-flush-log-at-trx-commit=2 \
      --log-error="$datadir/error.log" >/dev/null 2>&1 &
    for _ in $(seq 1 300); do
      if mariadb-admin --no-defaults --socket="$sock" -u "$me" ping >/dev/null 2>&1; then
        echo "servidor ativo: socket $sock${port:+, porta $port}"; exit 0
      fi
      sleep 0.1
    done
    echo "o servidor não subiu; veja $datadir/error.log" >&2
    tail -20 "$datadir/error.log" >&2 || true
    exit 1 ;;
  stop)
    if running; then
      pid=$(cat "$pidf")
      mariadb-admin --no-defaults --socket="$sock" -u "$me" shutdown >/dev/null 2>&1 || kill "$pid" 2>/dev/null || true
      for _ in $(seq 1 200); do kill -0 "$pid" 2>/dev/null || exit 0; sleep 0.1; done
      kill -9 "$pid" 2>/dev/null || true
    fi ;;
  status)
    running && echo ativo || { echo parado; exit 1; } ;;
  *) echo "comando desconhecido: $cmd" >&2; exit 2 ;;
esac
