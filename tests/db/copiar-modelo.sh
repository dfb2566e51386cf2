#!/usr/bin/env bash
# Makes database BANCO on the test server a copy of the run's template database MODELO (prepared once
# by scripts/servidor-teste.sh with db-apply.sh --demo --test): tables with their rows and
# AUTO_INCREMENT positions, foreign keys, routines, triggers, views and events with their owner and
# sql_mode, and the template's grants on it (the program's user "lumetra" may EXECUTE the same
# procedures, the locked routine owner holds the same privileges on the database).
#   copiar-modelo.sh SOCKET MODELO BANCO
# Exit 10 when the server has no template (a test run by hand): the caller applies the scripts instead
# (a code neither the client nor mariadb-dump uses).
set -euo pipefail
socket=$1 modelo=$2 banco=$3
for nome in "$modelo" "$banco"; do
  [[ "$nome" =~ ^[A-Za-z0-9_]+$ ]] || { echo "nome de banco inválido: $nome" >&2; exit 2; }
done
sql() { mariadb --no-defaults --socket="$socket" --default-character-set=utf8mb4 "$@"; }
# In grants, "_" in a database name is a wildcard: db-apply.sh escapes it, so the grants name
# the escaped form.
esc() { printf '%s' "${1//_/\\_}"; }
lit() { local s=${1//\\/\\\\}; printf "'%s'" "${s//\'/\'\'}"; }

conjunto=$(sql -N -B -e "SELECT CONCAT(DEFAULT_CHARACTER_SET_NAME, ' ', DEFAULT_COLLATION_NAME)
                         FROM information_schema.SCHEMATA WHERE SCHEMA_NAME = $(lit "$modelo")")
[[ -n "$conjunto" ]] || { echo "o servidor não tem o banco modelo $modelo" >&2; exit 10; }
read -r charset collation <<<"$conjunto"

sql -e "DROP DATABASE IF EXISTS \`$banco\`; CREATE DATABASE \`$banco\` CHARACTER SET $charset COLLATE $collation"
# One consistent read of the template, without locking it (copies are made side by side).
mariadb-dump --no-defaults --socket="$socket" --default-character-set=utf8mb4 --single-transaction \
  --routines --triggers --events --skip-comments "$modelo" | sql "$banco"

# The template's grants on the copy. Grants an earlier database of this name left behind (a dropped
# database keeps them) go first: the copy holds exactly the template's.
b=$(lit "$banco") be=$(lit "$(esc "$banco")") m=$(lit "$modelo") me=$(lit "$(esc "$modelo")")
sobras=$(sql -N -B -e "SELECT (SELECT COUNT(*) FROM mysql.db WHERE Db IN ($b, $be))
                            + (SELECT COUNT(*) FROM mysql.tables_priv WHERE Db = $b)
                            + (SELECT COUNT(*) FROM mysql.columns_priv WHERE Db = $b)
                            + (SELECT COUNT(*) FROM mysql.procs_priv WHERE Db = $b)")
if [[ "$sobras" != 0 ]]; then
  sql -e "DELETE FROM mysql.db WHERE Db IN ($b, $be); DELETE FROM mysql.tables_priv WHERE Db = $b;
          DELETE FROM mysql.columns_priv WHERE Db = $b; DELETE FROM mysql.procs_priv WHERE Db = $b;
          FLUSH PRIVILEGES;"
fi
alvo=$(esc "$banco")
# --raw: the backslashes of the escaped name reach the statements as they are.
sql -N -B --raw -e "
  SELECT CONCAT('GRANT ', GROUP_CONCAT(PRIVILEGE_TYPE), ' ON \`$alvo\`.* TO ', GRANTEE,
                IF(MAX(IS_GRANTABLE) = 'YES', ' WITH GRANT OPTION', ''), ';')
    FROM information_schema.SCHEMA_PRIVILEGES WHERE TABLE_SCHEMA IN ($m, $me) GROUP BY GRANTEE
  UNION ALL
  SELECT CONCAT('GRANT ', GROUP_CONCAT(PRIVILEGE_TYPE), ' ON \`$banco\`.\`', TABLE_NAME, '\` TO ', GRANTEE,
                IF(MAX(IS_GRANTABLE) = 'YES', ' WITH GRANT OPTION', ''), ';')
    FROM information_schema.TABLE_PRIVILEGES WHERE TABLE_SCHEMA = $m GROUP BY GRANTEE, TABLE_NAME
  UNION ALL
  SELECT CONCAT('GRANT ', CONCAT_WS(', ', IF(FIND_IN_SET('Execute', Proc_priv), 'EXECUTE', NULL),
                                          IF(FIND_IN_SET('Alter Routine', Proc_priv), 'ALTER ROUTINE', NULL)),
                ' ON ', Routine_type, ' \`$banco\`.\`', Routine_name, '\` TO ', QUOTE(User), '@', QUOTE(Host),
                IF(FIND_IN_SET('Grant', Proc_priv), ' WITH GRANT OPTION', ''), ';')
    FROM mysql.procs_priv
   WHERE Db = $m AND (FIND_IN_SET('Execute', Proc_priv) OR FIND_IN_SET('Alter Routine', Proc_priv))" | sql
