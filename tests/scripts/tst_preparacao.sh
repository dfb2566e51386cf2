#!/usr/bin/env bash
# The preparation of a store's server (scripts/db-apply.sh, as vareko-preparar-servidor runs it) across
# the network, against two servers of its own on loopback: one speaking TLS with a certificate for
# 127.0.0.1 (and listening on 127.0.0.2 too, a name the certificate does not carry), one without TLS.
#  - a refused connection check (another authority, a name not in the certificate, no TLS) stops it
#    before anything is sent: the message names the server and the authority, the server is untouched;
#  - prepared by an administrator later dropped, the program's user still calls the procedures: they
#    belong to the locked account lumetra_rotinas; another administrator's run changes nothing of it;
#  - --demo without passwords prints generated ones once, they log in, a later run leaves them alone
#    (an empty one left by an earlier version is replaced);
#  - --sem-verificar and --sem-tls work, with their warnings; the client's option files apply unless
#    --no-defaults, and the command line wins over them; --ajuda works without the database client.
#   tst_preparacao.sh [FONTES]
set -euo pipefail
raiz=$(cd "${1:-$(dirname "$0")/../..}" && pwd)
tmp=$(mktemp -d "${TMPDIR:-/tmp}/vareko-prep.XXXXXX")
export HOME="$tmp/home"
mkdir -p "$HOME"
unset VAREKO_SENHA_GERENTE VAREKO_SENHA_CAIXA LUMETRA_SENHA DB_ADMIN_SENHA VAREKO_DEMO_REDEFINIR_SENHAS \
      MYSQL_PWD SSL_CERT_FILE SSL_CERT_DIR
tls="$tmp/tls"; semtls="$tmp/semtls"
fim() {
  bash "$raiz/tests/db/servidor-tls.sh" stop "$tls" >/dev/null 2>&1 || true
  "$raiz/scripts/db-server.sh" stop "$semtls" >/dev/null 2>&1 || true
  rm -rf "$tmp"
}
trap fim EXIT

falha() {
  echo "FALHOU: $*" >&2
  for f in saida erro; do [[ -s "$tmp/$f" ]] && sed "s/^/  $f| /" "$tmp/$f" >&2; done
  exit 1
}
porta_livre() { /usr/bin/python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'; }
# SQL as the servers' own administrator, over their sockets
sql_tls() { mariadb --no-defaults --socket="$tls/mysqld.sock" -N -B "$@"; }
sql_semtls() { mariadb --no-defaults --socket="$semtls/mysqld.sock" -N -B "$@"; }

prefixo=$(printf 'Pz%.0s' {1..14})
senha_programa="pr0grama-'tls"
# preparar ARGS...: the preparation with the test's administrators' passwords; output in saida/erro
preparar() {
  VAREKO_PREFIXO_SENHA=$prefixo "$raiz/scripts/db-apply.sh" "$@" >"$tmp/saida" 2>"$tmp/erro"
}
# The program's user across the encrypted, verified link
como_lumetra() {
  MYSQL_PWD=$senha_programa mariadb --no-defaults -h 127.0.0.1 -P "$porta_tls" -u lumetra \
    --ssl-ca="$tls/ca.pem" --ssl-verify-server-cert -N -B lumetra -e "$1"
}
entra() { [[ -n $(como_lumetra "CALL Sp_ConsultaLogin('$1', '$2', 1, '11.222.333/0001-81')") ]]; }
impressa() { sed -n "s/^  $1 *\/ \([a-z0-9]*\)$/\1/p" "$tmp/saida"; }
intocado() { # intocado SQL_FUNCTION: no database, no program user, no routine owner
  [[ $($1 -e "SELECT (SELECT COUNT(*) FROM information_schema.SCHEMATA WHERE SCHEMA_NAME = 'lumetra')
                   + (SELECT COUNT(*) FROM mysql.user WHERE User IN ('lumetra', 'lumetra_rotinas'))") == 0 ]]
}
# what a till depends on: the routines' owners, the owner's and the program user's grants, lock
estado() {
  sql_tls -e "SELECT CONCAT(ROUTINE_NAME, ' ', DEFINER) FROM information_schema.ROUTINES WHERE ROUTINE_SCHEMA = 'lumetra'
              UNION ALL SELECT CONCAT(TRIGGER_NAME, ' ', DEFINER) FROM information_schema.TRIGGERS
                         WHERE TRIGGER_SCHEMA = 'lumetra' ORDER BY 1;
              SHOW GRANTS FOR 'lumetra_rotinas'@'localhost'; SHOW GRANTS FOR 'lumetra'@'%';
              SELECT JSON_VALUE(Priv, '$.account_locked') FROM mysql.global_priv
               WHERE User = 'lumetra_rotinas' AND Host = 'localhost'"
}
t0=$SECONDS

# --- the two servers, each with two administrators reaching it across the network ---
porta_tls=$(porta_livre)
bash "$raiz/tests/db/servidor-tls.sh" start "$tls" "$porta_tls" x 127.0.0.1,127.0.0.2 >/dev/null
porta_semtls=$(porta_livre)
"$raiz/scripts/db-server.sh" start "$semtls" --port "$porta_semtls" --bind 127.0.0.1 -- --skip-ssl \
  --innodb-flush-log-at-trx-commit=2 --innodb-buffer-pool-size=32M >/dev/null
administradores="CREATE USER 'admin'@'%' IDENTIFIED BY 'adm-1'; GRANT ALL ON *.* TO 'admin'@'%' WITH GRANT OPTION;
                 CREATE USER 'admin2'@'%' IDENTIFIED BY 'adm-2'; GRANT ALL ON *.* TO 'admin2'@'%' WITH GRANT OPTION;"
# the TLS test server comes with a database and program user of its own: this test makes its own
sql_tls -e "DROP DATABASE lumetra; DROP USER 'lumetra'@'%', 'lumetra'@'127.0.0.1'; $administradores"
sql_semtls -e "$administradores"
ca="$tls/ca.pem"; outra="$tls/outra-ca.pem"
export DB_ADMIN_SENHA=adm-1

# --- refused before anything is sent: server, authority, client error at the TLS stage ---
while IFS='|' read -r caso servidor args autoridade; do
  [[ -n "$caso" ]] || continue
  [[ $servidor == tls ]] && porta=$porta_tls || porta=$porta_semtls
  # shellcheck disable=SC2086
  set +e; LUMETRA_SENHA=$senha_programa preparar --port "$porta" --admin admin --demo $args; codigo=$?; set -e
  [[ $codigo != 0 ]] || falha "$caso: preparado mesmo assim"
  host=$(sed 's/.*--host \([^ ]*\).*/\1/' <<<"$args")
  grep -q "^Preparação cancelada: .*servidor $host (porta $porta)" "$tmp/erro" || falha "$caso: a mensagem não nomeia o servidor"
  grep -qF "certificado do servidor: $autoridade" "$tmp/erro" || falha "$caso: a mensagem não nomeia a autoridade"
  grep -qi "ssl" "$tmp/erro" || falha "$caso: recusado depois do TLS (a senha chegou a ser enviada)"
  grep -q "^O que fazer:" "$tmp/erro" || falha "$caso: a mensagem não diz o que fazer"
  intocado sql_$servidor || falha "$caso: o servidor foi alterado"
  echo "ok: recusado: $caso"
done <<EOF
outra autoridade|tls|--host 127.0.0.1 --ssl-ca $outra|$outra
nome que o certificado não tem|tls|--host 127.0.0.2 --ssl-ca $ca|$ca
sem --ssl-ca: as autoridades do sistema|tls|--host 127.0.0.1|as autoridades do sistema
servidor sem TLS|semtls|--host 127.0.0.1 --ssl-ca $ca|$ca
EOF

# --- prepared by an administrator then dropped; demo passwords generated and printed once ---
LUMETRA_SENHA=$senha_programa preparar --host 127.0.0.1 --port "$porta_tls" --admin admin --ssl-ca "$ca" --demo ||
  falha "preparação com --ssl-ca"
[[ $(grep -c "^Usuários de demonstração (anote; as senhas geradas não são mostradas de novo):$" "$tmp/saida") == 1 ]] ||
  falha "as senhas de demonstração não foram anunciadas uma vez"
gerente=$(impressa gerente); caixa=$(impressa caixa)
[[ ${#gerente} == 10 && ${#caixa} == 10 && $gerente != "$caixa" ]] || falha "senhas geradas: '$gerente' '$caixa'"
sql_tls -e "DROP USER 'admin'@'%'"
entra gerente "$gerente" && entra caixa "$caixa" || falha "sem o administrador, as senhas impressas não entram"
entra gerente "" && falha "a senha vazia entra"
read -r total deles < <(sql_tls -e "SELECT COUNT(*), SUM(DEFINER = 'lumetra_rotinas@localhost') FROM
                         (SELECT DEFINER FROM information_schema.ROUTINES WHERE ROUTINE_SCHEMA = 'lumetra'
                          UNION ALL SELECT DEFINER FROM information_schema.TRIGGERS WHERE TRIGGER_SCHEMA = 'lumetra') r")
[[ $total -gt 50 && $deles == "$total" ]] || falha "rotinas de outro dono: $deles de $total"
[[ $(estado | tail -1) == 1 ]] || falha "a conta das rotinas não está bloqueada"
mariadb --no-defaults --socket="$tls/mysqld.sock" -u lumetra_rotinas -e "SELECT 1" >"$tmp/erro" 2>&1 &&
  falha "entrou como lumetra_rotinas"
grep -q "locked" "$tmp/erro" || falha "lumetra_rotinas: recusada por outro motivo"
echo "ok: preparado por um administrador depois removido; rotinas da conta bloqueada; senhas impressas entram"

# --- another administrator runs it again: nothing a till depends on changes, nothing printed ---
antes=$(estado)
DB_ADMIN_SENHA=adm-2 preparar --host 127.0.0.1 --port "$porta_tls" --admin admin2 --ssl-ca "$ca" --demo ||
  falha "segunda preparação"
[[ "$(estado)" == "$antes" ]] || falha "a segunda preparação mudou donos, permissões ou o bloqueio"
grep -q "Usuários de demonstração" "$tmp/saida" && falha "a segunda preparação imprimiu senhas"
entra gerente "$gerente" && entra caixa "$caixa" || falha "a segunda preparação mudou as senhas (ou a do lumetra)"
echo "ok: outro administrador: nada muda, nada impresso"

# --- a demo user an earlier version left with an empty password gets a new one ---
sql_tls lumetra -e "UPDATE Usuario SET Senha = fn_HashSenha('') WHERE CodEmpresa = 1 AND Codigo = 1"
DB_ADMIN_SENHA=adm-2 preparar --host 127.0.0.1 --port "$porta_tls" --admin admin2 --ssl-ca "$ca" --demo ||
  falha "preparação com senha vazia"
novo=$(impressa gerente)
[[ -n "$novo" && -z "$(impressa caixa)" ]] || falha "senha vazia: deveria imprimir só a do gerente"
entra gerente "$novo" && entra caixa "$caixa" || falha "senha vazia: as senhas não entram"
entra gerente "" && falha "senha vazia: ainda entra"
echo "ok: senha vazia deixada antes substituída"

# --- checks turned off only when asked, each with its warning ---
DB_ADMIN_SENHA=adm-2 preparar --host 127.0.0.2 --port "$porta_tls" --admin admin2 --sem-verificar ||
  falha "--sem-verificar"
grep -q "^aviso: --sem-verificar" "$tmp/erro" || falha "--sem-verificar sem aviso"
preparar --host 127.0.0.1 --port "$porta_semtls" --admin admin --sem-tls || falha "--sem-tls"
grep -q "^aviso: --sem-tls" "$tmp/erro" || falha "--sem-tls sem aviso"
[[ $(sql_semtls -e "SELECT COUNT(*) FROM lumetra.VersaoSchema") -gt 0 ]] || falha "--sem-tls: nada preparado"
echo "ok: --sem-verificar e --sem-tls, com aviso"

# --- the system's authorities (here: OpenSSL's default file) and the client's option files ---
SSL_CERT_FILE=$ca DB_ADMIN_SENHA=adm-2 preparar --host 127.0.0.1 --port "$porta_tls" --admin admin2 ||
  falha "as autoridades do sistema não foram usadas"
unset DB_ADMIN_SENHA
while IFS='|' read -r caso cnf_ca args esperado; do
  [[ -n "$caso" ]] || continue
  printf '[client]\nuser=admin2\npassword=adm-2\nport=%s\nssl-ca=%s\n' "$porta_tls" "$cnf_ca" >"$HOME/.my.cnf"
  # shellcheck disable=SC2086
  set +e; preparar --host 127.0.0.1 $args; codigo=$?; set -e
  [[ ($esperado == ok && $codigo == 0) || ($esperado != ok && $codigo == 4) ]] || falha "$caso: saiu com $codigo"
  [[ $esperado == ok ]] || grep -qF "certificado do servidor: $esperado" "$tmp/erro" || falha "$caso: autoridade"
  echo "ok: arquivos de opções: $caso"
done <<EOF
usados (usuário, senha, porta, autoridade)|$ca||ok
a autoridade do arquivo nomeada quando recusada|$outra||$outra (dos arquivos
a linha de comando prevalece|$outra|--ssl-ca $ca|ok
ignorados com --no-defaults|$ca|--no-defaults --port $porta_tls|as autoridades do sistema
EOF
rm -f "$HOME/.my.cnf"

# --- the help, without the database client ---
mkdir -p "$tmp/bin" "$tmp/pacote"
for c in bash sh dirname basename cat; do ln -s "$(command -v $c)" "$tmp/bin/$c"; done
sed "s|/usr/share/vareko/scripts/db-apply.sh|$raiz/scripts/db-apply.sh|" "$raiz/pacote/vareko-preparar-servidor" \
  >"$tmp/pacote/vareko-preparar-servidor"
PATH="$tmp/bin" sh "$tmp/pacote/vareko-preparar-servidor" --help >"$tmp/saida" 2>&1 || falha "--help sem o cliente"
for palavra in --socket --host --port --admin --sudo --database --ssl-ca --ssl-capath --ssl-cert --ssl-key \
               --sem-verificar --sem-tls --no-defaults --demo --test --ajuda LUMETRA_SENHA VAREKO_PREFIXO_SENHA \
               DB_ADMIN_SENHA VAREKO_SENHA_GERENTE VAREKO_SENHA_CAIXA lumetra_rotinas "Uso: vareko-preparar-servidor"; do
  grep -q -- "$palavra" "$tmp/saida" || falha "a ajuda não menciona $palavra"
done
PATH="$tmp/bin" bash "$raiz/scripts/db-apply.sh" --ajuda >/dev/null 2>&1 || falha "--ajuda sem o cliente"
set +e; PATH="$tmp/bin" sh "$tmp/pacote/vareko-preparar-servidor" --host x >"$tmp/saida" 2>&1; codigo=$?; set -e
[[ $codigo != 0 ]] && grep -q "apt install mariadb-client" "$tmp/saida" || falha "sem o cliente: não manda instalá-lo"
echo "ok: ajuda sem o cliente do banco"

echo "tudo certo em $((SECONDS - t0)) s"
