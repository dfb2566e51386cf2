#!/usr/bin/env bash
# Brings the "lumetra" database (or --database NAME) on a server up to date:
#   migrations   db/migrations/NNN_name.sql, each applied once, in order, recorded in VersaoSchema
#                (written so that a migration cut half-way completes when run again: IF NOT EXISTS forms)
#   procedures   db/procedures/*.sql, re-applied every time (CREATE OR REPLACE), all of it under the
#                strict sql_mode below whatever the server's default
#   settings     the password-hash prefix in Configuracao (env VAREKO_PREFIXO_SENHA, when set): set
#                only when the database has none; a different one is refused (the stored password
#                hashes were made with the one there)
#   user         "lumetra", password from env LUMETRA_SENHA (when set); it may EXECUTE the procedures
#                the program calls and nothing else: every procedure of the schema except the
#                internal helpers, marked COMMENT 'interno' (functions are internal too). The grants
#                are brought up to date on every run.
#   --demo       db/demo.sql and db/demo_*.sql (manager/cashier passwords from env
#                VAREKO_SENHA_GERENTE / VAREKO_SENHA_CAIXA; VAREKO_DEMO_REDEFINIR_SENHAS=1 when a local
#                set-up that never finished runs again, see scripts/instalar-local.sh)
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

# MariaDB's default mode; the procedures keep the mode they were created under.
modo="STRICT_TRANS_TABLES,ERROR_FOR_DIVISION_BY_ZERO,NO_AUTO_CREATE_USER,NO_ENGINE_SUBSTITUTION"
conn=(--no-defaults -u "$admin" --default-character-set=utf8mb4 "--init-command=SET SESSION sql_mode='$modo'")
if [[ -n "$socket" ]]; then conn+=(--socket="$socket")
elif [[ -n "$host" ]]; then conn+=(--host="$host" --port="$port" --protocol=TCP)
fi
export MYSQL_PWD="${DB_ADMIN_SENHA:-}"
[[ -z "$MYSQL_PWD" ]] && unset MYSQL_PWD

sql() { "${sudo_cmd[@]}" mariadb "${conn[@]}" "$@"; }
# Quotes a value as an SQL string literal.
q() { local s=${1//\\/\\\\}; s=${s//\'/\'\'}; printf "'%s'" "$s"; }

[[ "$db" =~ ^[A-Za-z0-9_]+$ ]] || { echo "nome de banco inválido: $db" >&2; exit 2; }

# The prefix is checked before anything changes.
if [[ -n "${VAREKO_PREFIXO_SENHA:-}" ]]; then
  atual=$(sql -N -B -e "SELECT Valor FROM \`$db\`.Configuracao WHERE Chave = 'PrefixoSenha'" 2>/dev/null || true)
  if [[ -n "$atual" && "$atual" != "$VAREKO_PREFIXO_SENHA" ]]; then
    echo "O banco $db já tem outro prefixo de senha (Configuracao.PrefixoSenha); as senhas gravadas foram" >&2
    echo "feitas com ele e deixariam de funcionar. Use o prefixo que está no banco." >&2
    exit 3
  fi
fi

sql -e "CREATE DATABASE IF NOT EXISTS \`$db\` CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci;
        CREATE TABLE IF NOT EXISTS \`$db\`.VersaoSchema (
          Versao INT NOT NULL PRIMARY KEY, Nome VARCHAR(200) NOT NULL,
          AplicadaEm DATETIME NOT NULL DEFAULT CURRENT_TIMESTAMP) ENGINE=InnoDB;"

shopt -s nullglob
feitas=" $(sql -N -B "$db" -e "SELECT Versao FROM VersaoSchema" | tr '\n' ' ') "
for f in "$here"/db/migrations/[0-9][0-9][0-9]_*.sql; do
  name=$(basename "$f" .sql); ver=$((10#${name%%_*}))
  if [[ "$feitas" != *" $ver "* ]]; then
    echo "migração $name"
    { cat "$f"; echo; echo "INSERT INTO VersaoSchema (Versao, Nome) VALUES ($ver, $(q "$name"));"; } | sql "$db"
  fi
done

# Procedures (and the tests' own), and the prefix when the database has none.
{
  for f in "$here"/db/procedures/*.sql; do cat "$f"; echo; done
  if [[ $test == 1 ]]; then for f in "$here"/db/test/*.sql; do cat "$f"; echo; done; fi
  if [[ -n "${VAREKO_PREFIXO_SENHA:-}" ]]; then
    echo "INSERT IGNORE INTO Configuracao (Chave, Valor) VALUES ('PrefixoSenha', $(q "$VAREKO_PREFIXO_SENHA"));"
  fi
} | sql "$db"

if [[ -n "${LUMETRA_SENHA:-}" ]]; then
  for h in "'%'" "'localhost'"; do
    echo "CREATE USER IF NOT EXISTS 'lumetra'@$h IDENTIFIED BY $(q "$LUMETRA_SENHA");
          ALTER USER 'lumetra'@$h IDENTIFIED BY $(q "$LUMETRA_SENHA");"
  done | sql
fi

# EXECUTE on the program's procedures only, for each account of the program's user that exists.
publicas=$(sql -N -B -e "SELECT ROUTINE_NAME FROM information_schema.ROUTINES
                          WHERE ROUTINE_SCHEMA = '$db' AND ROUTINE_TYPE = 'PROCEDURE'
                            AND ROUTINE_COMMENT <> 'interno' ORDER BY ROUTINE_NAME")
# host, kind, name: the accounts, their whole-schema grants (earlier versions) and routine grants
concedido=$(sql -N -B -e "SELECT Host, 'CONTA', '-' FROM mysql.user WHERE User = 'lumetra' AND Host IN ('%', 'localhost')
                           UNION ALL SELECT Host, 'BANCO', '-' FROM mysql.db WHERE User = 'lumetra' AND Db = '$db'
                           UNION ALL SELECT Host, Routine_type, Routine_name FROM mysql.procs_priv
                                      WHERE User = 'lumetra' AND Db = '$db'")
declare -A publica=()
while read -r nome; do [[ -n "$nome" ]] && publica[${nome,,}]=1; done <<<"$publicas"
for h in % localhost; do
  [[ $'\n'"$concedido"$'\n' == *$'\n'"$h"$'\tCONTA\t-\n'* ]] || continue
  conta="'lumetra'@'$h'"
  while IFS=$'\t' read -r host tipo nome; do
    [[ "$host" == "$h" ]] || continue
    case "$tipo" in
      CONTA) ;;
      BANCO) echo "REVOKE ALL PRIVILEGES ON \`$db\`.* FROM $conta;" ;;
      *) if [[ $tipo != PROCEDURE || -z "${publica[${nome,,}]:-}" ]]; then
           echo "REVOKE ALL PRIVILEGES ON $tipo \`$db\`.\`$nome\` FROM $conta;"
         fi ;;
    esac
  done <<<"$concedido"
  while read -r nome; do
    [[ -n "$nome" ]] && echo "GRANT EXECUTE ON PROCEDURE \`$db\`.\`$nome\` TO $conta;"
  done <<<"$publicas"
done | sql

if [[ $demo == 1 ]]; then
  { echo "SET @senha_gerente = $(q "${VAREKO_SENHA_GERENTE:-}"), @senha_caixa = $(q "${VAREKO_SENHA_CAIXA:-}"),
              @redefinir_senhas = $([[ "${VAREKO_DEMO_REDEFINIR_SENHAS:-}" == 1 ]] && echo 1 || echo 0);"
    for f in "$here"/db/demo.sql "$here"/db/demo_*.sql; do [[ -f "$f" ]] && { cat "$f"; echo; }; done
  } | sql "$db"
fi
