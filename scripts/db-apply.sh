#!/usr/bin/env bash
# Brings the "lumetra" database (or --database NAME) on a server up to date:
#   migrations   db/migrations/NNN_name.sql, each applied once, in order, recorded in VersaoSchema
#   procedures   db/procedures/*.sql, re-applied every time (CREATE OR REPLACE)
#   settings     the password-hash prefix in Configuracao (env VAREKO_PREFIXO_SENHA, when set)
#   user         "lumetra", EXECUTE only, password from env LUMETRA_SENHA (when set)
#   --demo       db/demo.sql and db/demo_*.sql (manager/cashier passwords from env
#                VAREKO_SENHA_GERENTE / VAREKO_SENHA_CAIXA)
#   --test       db/test/*.sql (procedures used only by the tests)
# Server: --socket PATH, or --host H [--port P]; administrator: --admin USER
# (default: the calling user over the socket; password in env DB_ADMIN_SENHA).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
db=lumetra; socket=""; host=""; port=3306; admin=$(id -un); demo=0; test=0; sudo_cmd=()
while [[ $# -gt 0 ]]; do
  case "$1" in
    --socket) socket=$2; shift 2 ;;
    --host) host=$2; shift 2 ;;
    --port) port=$2; shift 2 ;;
    --admin) admin=$2; shift 2 ;;
    --database) db=$2; shift 2 ;;
    --sudo) sudo_cmd=(sudo); shift ;;
    --demo) demo=1; shift ;;
    --test) test=1; shift ;;
    *) echo "opção desconhecida: $1" >&2; exit 2 ;;
  esac
done

conn=(--no-defaults -u "$admin" --default-character-set=utf8mb4)
if [[ -n "$socket" ]]; then conn+=(--socket="$socket")
elif [[ -n "$host" ]]; then conn+=(--host="$host" --port="$port" --protocol=TCP)
fi
export MYSQL_PWD="${DB_ADMIN_SENHA:-}"
[[ -z "$MYSQL_PWD" ]] && unset MYSQL_PWD

sql() { "${sudo_cmd[@]}" mariadb "${conn[@]}" "$@"; }
# Quotes a value as an SQL string literal.
q() { local s=${1//\\/\\\\}; s=${s//\'/\'\'}; printf "'%s'" "$s"; }

[[ "$db" =~ ^[A-Za-z0-9_]+$ ]] || { echo "nome de banco inválido: $db" >&2; exit 2; }
sql -e "CREATE DATABASE IF NOT EXISTS \`$db\` CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci;
        CREATE TABLE IF NOT EXISTS \`$db\`.VersaoSchema (
          Versao INT NOT NULL PRIMARY KEY, Nome VARCHAR(200) NOT NULL,
          AplicadaEm DATETIME NOT NULL DEFAULT CURRENT_TIMESTAMP) ENGINE=InnoDB;"

shopt -s nullglob
for f in "$here"/db/migrations/[0-9][0-9][0-9]_*.sql; do
  name=$(basename "$f" .sql); ver=$((10#${name%%_*}))
  done_=$(sql -N -B "$db" -e "SELECT COUNT(*) FROM VersaoSchema WHERE Versao=$ver")
  if [[ "$done_" == 0 ]]; then
    echo "migração $name"
    { cat "$f"; echo; echo "INSERT INTO VersaoSchema (Versao, Nome) VALUES ($ver, $(q "$name"));"; } | sql "$db"
  fi
done

for f in "$here"/db/procedures/*.sql; do sql "$db" < "$f"; done

if [[ -n "${VAREKO_PREFIXO_SENHA:-}" ]]; then
  sql "$db" <<<"INSERT INTO Configuracao (Chave, Valor) VALUES ('PrefixoSenha', $(q "$VAREKO_PREFIXO_SENHA"))
                 ON DUPLICATE KEY UPDATE Valor = VALUES(Valor);"
fi

if [[ -n "${LUMETRA_SENHA:-}" ]]; then
  for h in "'%'" "'localhost'"; do
    sql <<<"CREATE USER IF NOT EXISTS 'lumetra'@$h IDENTIFIED BY $(q "$LUMETRA_SENHA");
            ALTER USER 'lumetra'@$h IDENTIFIED BY $(q "$LUMETRA_SENHA");
            GRANT EXECUTE ON \`$db\`.* TO 'lumetra'@$h;"
  done
fi

if [[ $demo == 1 ]]; then
  for f in "$here"/db/demo.sql "$here"/db/demo_*.sql; do
    [[ -f "$f" ]] || continue
    { echo "SET @senha_gerente = $(q "${VAREKO_SENHA_GERENTE:-}"), @senha_caixa = $(q "${VAREKO_SENHA_CAIXA:-}");"
      cat "$f"; } | sql "$db"
  done
fi

if [[ $test == 1 ]]; then
  for f in "$here"/db/test/*.sql; do sql "$db" < "$f"; done
fi
