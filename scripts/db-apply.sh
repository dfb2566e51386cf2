#!/usr/bin/env bash
# Brings the "lumetra" database (or --database NAME) on a server up to date:
#   check        first of all, one connection to the server (across the network: TLS, the server's
#                certificate and name verified, unless --sem-verificar / --sem-tls); nothing else is
#                sent when it fails
#   migrations   db/migrations/NNN_name.sql, each applied once, in order, recorded in VersaoSchema
#                (written so that a migration cut half-way completes when run again: IF NOT EXISTS forms)
#   definer      the locked account 'lumetra_rotinas'@'localhost' (no password, ACCOUNT LOCK, re-locked
#                on every run) owns every procedure, function and trigger: they keep working whoever
#                prepared the server and whatever became of that administrator's account. It holds on
#                the database exactly what the routines use (SELECT, INSERT, UPDATE, DELETE, EXECUTE,
#                TRIGGER); anything else found granted to it there is revoked.
#   procedures   db/procedures/*.sql, re-applied every time (CREATE OR REPLACE, rewritten as they are
#                piped to carry that DEFINER), all of it under the strict sql_mode below whatever the
#                server's default
#   settings     the password-hash prefix in Configuracao (env VAREKO_PREFIXO_SENHA, when set): set
#                only when the database has none; a different one is refused (the stored password
#                hashes were made with the one there)
#   user         "lumetra", password from env LUMETRA_SENHA (when set); it may EXECUTE the procedures
#                the program calls and nothing else: every procedure of the schema except the
#                internal helpers, marked COMMENT 'interno' (functions are internal too). The grants
#                are brought up to date on every run.
#   --demo       db/demo.sql and db/demo_*.sql (manager/cashier passwords from env
#                VAREKO_SENHA_GERENTE / VAREKO_SENHA_CAIXA, generated when not given and printed once;
#                VAREKO_DEMO_REDEFINIR_SENHAS=1 when a local set-up that never finished runs again, see
#                scripts/instalar-local.sh). A demo user left with an empty password gets one.
#   --test       db/test/*.sql (procedures used only by the tests)
# Usage: db-apply.sh --ajuda.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
prog=${VAREKO_NOME_COMANDO:-$(basename "$0")}

ajuda() {
  cat <<EOF
Uso: $prog [OPÇÕES]
Prepara o servidor MariaDB da loja para o Vareko: cria o banco "lumetra", aplica as migrações e
os procedimentos e cria o usuário do programa (lumetra), que só pode executar os procedimentos.
Pode ser rodado de novo a cada atualização: aplica as migrações novas e recria os procedimentos.

Servidor e administrador:
  --socket ARQUIVO      conecta pelo socket local (ex.: /run/mysqld/mysqld.sock)
  --host NOME           conecta pela rede, com TLS e verificação do certificado do servidor e do
                        nome (NOME precisa constar do certificado)
  --port PORTA          porta do servidor pela rede (padrão: a do cliente, 3306)
  --admin USUÁRIO       administrador do servidor (padrão: pelo socket, o usuário que roda o
                        comando; pela rede, o dos arquivos de opções do cliente ou o que roda)
  --sudo                roda o cliente com sudo (administrador autenticado pelo socket)
  --database NOME       nome do banco (padrão: lumetra)

Conexão pela rede (com --host):
  --ssl-ca ARQUIVO      autoridade que assinou o certificado do servidor (sem esta opção nem
                        --ssl-capath: as autoridades do sistema, /etc/ssl/certs)
  --ssl-capath PASTA    pasta de autoridades (preparada com openssl rehash)
  --ssl-cert ARQUIVO    certificado do cliente, quando o servidor o exige
  --ssl-key ARQUIVO     chave do certificado do cliente
  --sem-verificar       cifra a conexão sem conferir o certificado do servidor (não recomendado:
                        quem se passar pelo servidor recebe as senhas)
  --sem-tls             conexão sem cifra (não recomendado: as senhas passam abertas pela rede)
  --no-defaults         ignora os arquivos de opções do cliente (~/.my.cnf, /etc/mysql); sem ela,
                        o [client] desses arquivos vale, e as opções desta linha de comando
                        prevalecem sobre eles

Conteúdo:
  --demo                carrega a empresa de demonstração (usuários gerente e caixa)
  --test                procedimentos usados só pelos testes automáticos
  -h, --help, --ajuda   mostra esta ajuda

Variáveis de ambiente:
  DB_ADMIN_SENHA        senha do administrador (uma senha nos arquivos de opções do cliente
                        prevalece sobre esta; use --no-defaults para ignorá-los)
  LUMETRA_SENHA         senha do usuário do programa (lumetra); só muda quando dada
  VAREKO_PREFIXO_SENHA  prefixo das senhas (28 caracteres), gravado quando o banco ainda não
                        tem um; um prefixo diferente do gravado é recusado
  VAREKO_SENHA_GERENTE, VAREKO_SENHA_CAIXA
                        senhas dos usuários de demonstração (--demo); sem elas, são geradas e
                        mostradas uma única vez, no fim

As procedures pertencem à conta 'lumetra_rotinas'@'localhost', criada bloqueada e sem senha:
continuam funcionando mesmo que o administrador que preparou o servidor seja removido.

Exemplos:
  LUMETRA_SENHA='...' VAREKO_PREFIXO_SENHA='...' $prog --socket /run/mysqld/mysqld.sock --admin root --sudo
  DB_ADMIN_SENHA='...' $prog --host servidor.loja --admin root --ssl-ca /etc/vareko/ca.pem
EOF
}

db=lumetra; socket=""; host=""; port=""; admin=""; demo=0; test=0; sudo_cmd=()
ssl_ca=""; ssl_capath=""; ssl_cert=""; ssl_key=""; tls=verificar; sem_arquivos=0; rede_opcao=""
while [[ $# -gt 0 ]]; do
  # --opção=valor as well as --opção valor
  if [[ "$1" == --*=* ]]; then set -- "${1%%=*}" "${1#*=}" "${@:2}"; fi
  case "$1" in
    -h|--help|--ajuda) ajuda; exit 0 ;;
    --socket|--host|--port|--admin|--database|--ssl-ca|--ssl-capath|--ssl-cert|--ssl-key)
      [[ $# -ge 2 ]] || { echo "$prog: falta o valor de $1 (veja $prog --ajuda)" >&2; exit 2; } ;;&
    --socket) socket=$2; shift 2 ;;
    --host) host=$2; shift 2 ;;
    --port) port=$2; shift 2 ;;
    --admin) admin=$2; shift 2 ;;
    --database) db=$2; shift 2 ;;
    --ssl-ca) ssl_ca=$2; rede_opcao=$1; shift 2 ;;
    --ssl-capath) ssl_capath=$2; rede_opcao=$1; shift 2 ;;
    --ssl-cert) ssl_cert=$2; rede_opcao=$1; shift 2 ;;
    --ssl-key) ssl_key=$2; rede_opcao=$1; shift 2 ;;
    --sem-verificar) [[ $tls == sem-tls ]] || tls=sem-verificar; rede_opcao=$1; shift ;;
    --sem-tls) tls=sem-tls; rede_opcao=$1; shift ;;
    --no-defaults) sem_arquivos=1; shift ;;
    --sudo) sudo_cmd=(sudo); shift ;;
    --demo) demo=1; shift ;;
    --test) test=1; shift ;;
    *) echo "$prog: opção desconhecida: $1 (veja $prog --ajuda)" >&2; exit 2 ;;
  esac
done

[[ "$db" =~ ^[A-Za-z0-9_]+$ ]] || { echo "nome de banco inválido: $db" >&2; exit 2; }
[[ -z "$port" || "$port" =~ ^[0-9]+$ ]] || { echo "porta inválida: $port" >&2; exit 2; }
if [[ -n "$socket" && -n "$host" ]]; then echo "$prog: use --socket ou --host, não os dois" >&2; exit 2; fi
if [[ -z "$host" && -n "$rede_opcao" ]]; then echo "$prog: $rede_opcao vale só com --host" >&2; exit 2; fi
command -v mariadb >/dev/null 2>&1 || { echo "$prog: instale o cliente do banco (apt install mariadb-client)" >&2; exit 1; }

# MariaDB's default mode; the procedures keep the mode they were created under.
modo="STRICT_TRANS_TABLES,ERROR_FOR_DIVISION_BY_ZERO,NO_AUTO_CREATE_USER,NO_ENGINE_SUBSTITUTION"
if [[ -n "$host" ]]; then
  # Across the network the client's own option files apply (a technician's [client] settings), unless
  # --no-defaults; what this command line says is given to the client explicitly and wins over them.
  conn=(); [[ $sem_arquivos == 1 ]] && conn=(--no-defaults)
  conn+=(--host="$host" --protocol=TCP)
  [[ -n "$port" ]] && conn+=(--port="$port")
  [[ -n "$admin" ]] && conn+=(--user="$admin")
  case $tls in
    verificar) conn+=(--ssl --ssl-verify-server-cert) ;;
    sem-verificar) conn+=(--ssl --skip-ssl-verify-server-cert)
      echo "aviso: --sem-verificar: a conexão com $host é cifrada, mas o certificado do servidor não é conferido;" \
           "quem se passar pelo servidor recebe a senha do administrador e a do usuário lumetra." >&2 ;;
    sem-tls) conn+=(--skip-ssl)
      echo "aviso: --sem-tls: a conexão com $host não é cifrada; as senhas e os dados passam abertos pela rede." >&2 ;;
  esac
  if [[ $tls != sem-tls ]]; then
    [[ -n "$ssl_ca" ]] && conn+=(--ssl-ca="$ssl_ca")
    [[ -n "$ssl_capath" ]] && conn+=(--ssl-capath="$ssl_capath")
    [[ -n "$ssl_cert" ]] && conn+=(--ssl-cert="$ssl_cert")
    [[ -n "$ssl_key" ]] && conn+=(--ssl-key="$ssl_key")
  fi
else
  conn=(--no-defaults --user="${admin:-$(id -un)}")
  [[ -n "$socket" ]] && conn+=(--socket="$socket")
fi
conn+=(--default-character-set=utf8mb4 "--init-command=SET SESSION sql_mode='$modo'")
export MYSQL_PWD="${DB_ADMIN_SENHA:-}"
[[ -z "$MYSQL_PWD" ]] && unset MYSQL_PWD

sql() { "${sudo_cmd[@]}" mariadb "${conn[@]}" "$@"; }
# Quotes a value as an SQL string literal.
q() { local s=${1//\\/\\\\}; s=${s//\'/\'\'}; printf "'%s'" "$s"; }

# The connection is checked before anything is sent. Across the network the client checks the
# server's certificate and name during the handshake, before the administrator's password goes out.
if ! erro=$(sql -N -B -e "SELECT VERSION()" 2>&1 >/dev/null); then
  if [[ -n "$host" ]]; then
    if [[ $tls == sem-tls ]]; then autoridade="nenhuma (--sem-tls: conexão sem cifra)"
    elif [[ $tls == sem-verificar ]]; then autoridade="nenhuma (--sem-verificar: certificado não conferido)"
    elif [[ -n "$ssl_ca" ]]; then autoridade="$ssl_ca"
    elif [[ -n "$ssl_capath" ]]; then autoridade="as da pasta $ssl_capath"
    else
      do_arquivo=""
      [[ $sem_arquivos == 1 ]] ||
        do_arquivo=$(mariadb --print-defaults 2>/dev/null | tr ' ' '\n' | sed -n 's/^--ssl[-_]ca=//p' | tail -1)
      if [[ -n "$do_arquivo" ]]; then autoridade="$do_arquivo (dos arquivos de opções do cliente)"
      else autoridade="as autoridades do sistema (/etc/ssl/certs)"; fi
    fi
    {
      echo "Preparação cancelada: não foi possível conectar com segurança ao servidor $host${port:+ (porta $port)}; nada foi alterado."
      echo "  Autoridade usada para conferir o certificado do servidor: $autoridade"
      echo "  Erro do cliente: $erro"
      echo "O que fazer: use em --host um nome que conste do certificado do servidor e, em --ssl-ca, o"
      echo "certificado da autoridade que o assinou (o ca.pem da loja); confira se o servidor está no ar,"
      echo "aceita conexões pela rede com TLS, e o administrador (--admin) e a senha (DB_ADMIN_SENHA)."
    } >&2
  else
    echo "Preparação cancelada: não foi possível conectar ao servidor${socket:+ pelo socket $socket}: $erro" >&2
  fi
  exit 4
fi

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

# The routines' owner: a locked account of its own, not the administrator running this (who may be
# dropped later, and every call would fail). Locked without a password, as the server's own
# mariadb.sys; locked again on every run. Its grants on this database are brought to exactly what the
# routines use: the triggers need TRIGGER on their tables. (The "_" in a database name is a wildcard
# in grants, hence escaped.)
rotinas="'lumetra_rotinas'@'localhost'"
precisa=(SELECT INSERT UPDATE DELETE EXECUTE TRIGGER)
db_grant=${db//_/\\_}
sql -e "CREATE USER IF NOT EXISTS $rotinas ACCOUNT LOCK PASSWORD EXPIRE;
        ALTER USER $rotinas ACCOUNT LOCK PASSWORD EXPIRE;
        GRANT $(IFS=,; echo "${precisa[*]}") ON \`$db_grant\`.* TO $rotinas;"
# level (schema or global), privilege, grantable
tem=$(sql -N -B -e "SELECT 'BANCO', PRIVILEGE_TYPE, IS_GRANTABLE FROM information_schema.SCHEMA_PRIVILEGES
                     WHERE GRANTEE = $(q "$rotinas") AND TABLE_SCHEMA = $(q "$db_grant")
                    UNION ALL SELECT 'GLOBAL', PRIVILEGE_TYPE, IS_GRANTABLE FROM information_schema.USER_PRIVILEGES
                     WHERE GRANTEE = $(q "$rotinas") AND PRIVILEGE_TYPE <> 'USAGE'")
while IFS=$'\t' read -r nivel priv concede; do
  [[ -n "$nivel" ]] || continue
  alvo="\`$db_grant\`.*"; [[ $nivel == GLOBAL ]] && alvo="*.*"
  [[ $concede == YES ]] && echo "REVOKE GRANT OPTION ON $alvo FROM $rotinas;"
  [[ $nivel == BANCO && " ${precisa[*]} " == *" $priv "* ]] || echo "REVOKE $priv ON $alvo FROM $rotinas;"
done <<<"$tem" | sql

# Gives every routine, trigger, view and event a script creates that owner.
definidor() {
  sed -E "s/^([[:space:]]*CREATE([[:space:]]+OR[[:space:]]+REPLACE)?)[[:space:]]+(PROCEDURE|FUNCTION|TRIGGER|VIEW|EVENT)([[:space:]]|\$)/\\1 DEFINER = 'lumetra_rotinas'@'localhost' \\3\\4/I"
}

shopt -s nullglob
feitas=" $(sql -N -B "$db" -e "SELECT Versao FROM VersaoSchema" | tr '\n' ' ') "
for f in "$here"/db/migrations/[0-9][0-9][0-9]_*.sql; do
  name=$(basename "$f" .sql); ver=$((10#${name%%_*}))
  if [[ "$feitas" != *" $ver "* ]]; then
    echo "migração $name"
    { definidor <"$f"; echo; echo "INSERT INTO VersaoSchema (Versao, Nome) VALUES ($ver, $(q "$name"));"; } | sql "$db"
  fi
done

# Procedures (and the tests' own), and the prefix when the database has none.
{
  for f in "$here"/db/procedures/*.sql; do definidor <"$f"; echo; done
  if [[ $test == 1 ]]; then for f in "$here"/db/test/*.sql; do definidor <"$f"; echo; done; fi
  if [[ -n "${VAREKO_PREFIXO_SENHA:-}" ]]; then
    echo "INSERT IGNORE INTO Configuracao (Chave, Valor) VALUES ('PrefixoSenha', $(q "$VAREKO_PREFIXO_SENHA"));"
  fi
} | sql "$db"
# Anything in the schema still owned by another account was not made by these scripts (or was written
# with a DEFINER of its own): named, since it stops working when that account goes.
outros=$(sql -N -B -e "
  SELECT CONCAT(ROUTINE_TYPE, ' ', ROUTINE_NAME, ' (', DEFINER, ')') FROM information_schema.ROUTINES
   WHERE ROUTINE_SCHEMA = '$db' AND DEFINER <> 'lumetra_rotinas@localhost'
  UNION ALL SELECT CONCAT('TRIGGER ', TRIGGER_NAME, ' (', DEFINER, ')') FROM information_schema.TRIGGERS
   WHERE TRIGGER_SCHEMA = '$db' AND DEFINER <> 'lumetra_rotinas@localhost'
  UNION ALL SELECT CONCAT('VIEW ', TABLE_NAME, ' (', DEFINER, ')') FROM information_schema.VIEWS
   WHERE TABLE_SCHEMA = '$db' AND DEFINER <> 'lumetra_rotinas@localhost'
  UNION ALL SELECT CONCAT('EVENT ', EVENT_NAME, ' (', DEFINER, ')') FROM information_schema.EVENTS
   WHERE EVENT_SCHEMA = '$db' AND DEFINER <> 'lumetra_rotinas@localhost'")
if [[ -n "$outros" ]]; then
  echo "aviso: no banco $db há objetos de outra conta, que param de funcionar se ela for removida:" >&2
  sed 's/^/  /' <<<"$outros" >&2
fi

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
  # Demo passwords not given are generated, as the local set-up does; they take effect only for demo
  # users that do not exist yet or were left with an empty password, and are printed only if they log in.
  rnd() { tr -dc "$2" </dev/urandom | head -c "$1" || true; }
  senha_gerente=${VAREKO_SENHA_GERENTE:-}; senha_caixa=${VAREKO_SENHA_CAIXA:-}; gerado=()
  [[ -n "$senha_gerente" ]] || { senha_gerente=$(rnd 10 'a-z0-9'); gerado+=(gerente); }
  [[ -n "$senha_caixa" ]] || { senha_caixa=$(rnd 10 'a-z0-9'); gerado+=(caixa); }
  { echo "SET @senha_gerente = $(q "$senha_gerente"), @senha_caixa = $(q "$senha_caixa"),
              @redefinir_senhas = $([[ "${VAREKO_DEMO_REDEFINIR_SENHAS:-}" == 1 ]] && echo 1 || echo 0);"
    for f in "$here"/db/demo.sql "$here"/db/demo_*.sql; do [[ -f "$f" ]] && { cat "$f"; echo; }; done
    echo "UPDATE Usuario SET Senha = fn_HashSenha(IF(Codigo = 1, @senha_gerente, @senha_caixa))
           WHERE CodEmpresa = 1 AND ((Codigo = 1 AND Nome = 'gerente') OR (Codigo = 2 AND Nome = 'caixa'))
             AND Senha = fn_HashSenha('');"
  } | sql "$db"
  linhas=()
  for u in "${gerado[@]}"; do
    [[ $u == gerente ]] && { codigo=1; senha=$senha_gerente; } || { codigo=2; senha=$senha_caixa; }
    confere=$(echo "SELECT COUNT(*) FROM Usuario WHERE CodEmpresa = 1 AND Codigo = $codigo AND Nome = '$u'
                      AND Ativo = 1 AND Senha = fn_HashSenha($(q "$senha"));" | sql -N -B "$db")
    [[ "$confere" == 1 ]] && linhas+=("$(printf '  %-7s / %s' "$u" "$senha")")
  done
  if [[ ${#linhas[@]} -gt 0 ]]; then
    echo "Usuários de demonstração (anote; as senhas geradas não são mostradas de novo):"
    printf '%s\n' "${linhas[@]}"
    # Shown: a local set-up run later on this database leaves them alone too.
    sql "$db" -e "INSERT IGNORE INTO Configuracao (Chave, Valor) VALUES ('DemoEntregue', NOW())"
  fi
fi
