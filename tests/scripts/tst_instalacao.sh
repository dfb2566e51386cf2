#!/usr/bin/env bash
# The local set-up of scripts/run.sh replayed against a private server of its own, with a private HOME
# (settings, key and server data in a temporary folder; the machine's own are never touched):
#  - cut short after each step of a first run, the next run completes it and the printed passwords log in;
#  - a damaged key file or a settings file without the password is an unfinished set-up, completed;
#  - the hash prefix in the database is kept (another one is refused) and the demo passwords, once
#    shown, are never changed by a set-up run again;
#  - a migration cut half-way completes when run again;
#  - a stale pid file naming a live unrelated process: the server starts, and stop leaves that process;
#  - the private server is durable and listens on its socket only.
#   tst_instalacao.sh PROGRAMA
set -euo pipefail
bin=$(readlink -f "$1")
raiz=$(cd "$(dirname "$0")/../.." && pwd)
tmp=$(mktemp -d "${TMPDIR:-/tmp}/vareko-inst.XXXXXX")
export HOME="$tmp/home"
mkdir -p "$HOME"
unset XDG_CONFIG_HOME XDG_DATA_HOME VAREKO_SENHA_GERENTE VAREKO_SENHA_CAIXA LUMETRA_SENHA VAREKO_PREFIXO_SENHA \
      VAREKO_TESTE_PARAR_APOS DB_ADMIN_SENHA
export VAREKO_CONFIG="$HOME/.config/Vareko/vareko.conf" VAREKO_SERVIDOR_PROPRIO=1 QT_QPA_PLATFORM=offscreen
chave="$HOME/.config/Vareko/vareko.chave"
pasta="$HOME/.local/share/vareko/mariadb"
outro=""
fim() {
  [[ -n "$outro" ]] && kill "$outro" 2>/dev/null
  "$raiz/scripts/db-server.sh" stop "$pasta" >/dev/null 2>&1 || true
  rm -rf "$tmp"
}
trap fim EXIT

falha() { echo "FALHOU: $*" >&2; [[ -f "$tmp/saida" ]] && sed 's/^/  | /' "$tmp/saida" >&2; exit 1; }
instalar() { "$raiz/scripts/instalar-local.sh" "$bin" >"$tmp/saida" 2>&1; }
sql() { mariadb --no-defaults --socket="$pasta/mysqld.sock" -N -B lumetra "$@"; }
entra() { # entra USER PASSWORD: the login look-up finds the user
  [[ -n $(sql -e "CALL Sp_ConsultaLogin('$1', '$2', 1, '11.222.333/0001-81')") ]]
}
impressa() { sed -n "s/^  $1 *\/ \([a-z0-9]*\)$/\1/p" "$tmp/saida"; }
# The installation works: the program connects with its settings, and the printed passwords log in.
conferir() {
  "$bin" --verificar >"$tmp/verificar" 2>&1 || { cat "$tmp/verificar" >&2; falha "$1: o programa não conecta"; }
  grep -q "^Registro do programa: /.*/vareko/vareko.log\$" "$tmp/verificar" || falha "$1: --verificar não diz onde fica o registro"
  local u s
  for u in gerente caixa; do
    s=$(impressa $u)
    [[ -n "$s" ]] || falha "$1: senha de $u não impressa"
    entra $u "$s" || falha "$1: a senha impressa de $u não entra"
  done
}
t0=$SECONDS

# --- a first run cut short after each step, then run again ---
for passo in servidor banco configuracao senha; do
  rm -rf "$HOME/.config"
  [[ -d "$pasta/data" ]] && sql -e "DROP DATABASE lumetra" 2>/dev/null || true
  set +e; VAREKO_TESTE_PARAR_APOS=$passo instalar; codigo=$?; set -e
  [[ $codigo == 99 ]] || falha "interrompido após $passo: saiu com $codigo"
  [[ ! -f "$VAREKO_CONFIG" ]] || falha "interrompido após $passo: as configurações já marcam a instalação como feita"
  instalar || falha "depois de interromper após $passo: a instalação não se completou"
  conferir "interrompido após $passo"
  echo "ok: interrompido após $passo, completado na execução seguinte"
done
gerente=$(impressa gerente); caixa=$(impressa caixa)
prefixo=$(sql -e "SELECT Valor FROM Configuracao WHERE Chave = 'PrefixoSenha'")
[[ ${#prefixo} == 28 ]] || falha "prefixo no banco: '$prefixo'"
[[ $(sql -e "SELECT @@skip_networking, @@innodb_flush_log_at_trx_commit") == $'1\t1' ]] ||
  falha "o servidor próprio escuta numa porta ou não sincroniza cada commit"
echo "ok: servidor próprio só no socket, commit durável"

# --- a complete installation is left alone ---
instalar || falha "segunda execução"
[[ ! -s "$tmp/saida" ]] || falha "a segunda execução refez a instalação"
entra gerente "$gerente" || falha "a segunda execução mudou a senha do gerente"

# --- settings lost: the set-up runs again, keeps the prefix and the passwords already shown ---
rm -f "$VAREKO_CONFIG"
instalar || falha "sem o arquivo de configuração"
grep -q "gerente / (senha definida antes" "$tmp/saida" || falha "sem configuração: a saída não diz que a senha foi mantida"
[[ $(sql -e "SELECT Valor FROM Configuracao WHERE Chave = 'PrefixoSenha'") == "$prefixo" ]] || falha "o prefixo mudou"
entra gerente "$gerente" && entra caixa "$caixa" || falha "sem configuração: as senhas já mostradas deixaram de entrar"
"$bin" --verificar >/dev/null 2>&1 || falha "sem configuração: o programa não conecta depois"
echo "ok: configuração perdida refeita; prefixo e senhas mantidos"

# --- a key file left empty (full disk), or settings without the password: completed ---
: >"$chave"
"$bin" --verificar >/dev/null 2>&1 && falha "chave vazia aceita"
instalar || falha "chave vazia: a instalação não se completou"
"$bin" --verificar >/dev/null 2>&1 || falha "chave vazia: o programa não conecta depois"
sed -i '/^SenhaCifrada=/d' "$VAREKO_CONFIG"
instalar || falha "sem senha: a instalação não se completou"
grep -q "anterior não terminou" "$tmp/saida" || falha "sem senha: não foi tratada como instalação incompleta"
"$bin" --verificar >/dev/null 2>&1 || falha "sem senha: o programa não conecta depois"
entra gerente "$gerente" || falha "a senha do gerente mudou"
echo "ok: chave vazia e senha ausente completadas"

# --- another hash prefix is refused, nothing changes ---
set +e
VAREKO_PREFIXO_SENHA="$(printf 'X%.0s' {1..28})" "$raiz/scripts/db-apply.sh" --socket "$pasta/mysqld.sock" >"$tmp/saida" 2>&1
codigo=$?
set -e
[[ $codigo != 0 ]] || falha "outro prefixo aceito"
grep -q "outro prefixo de senha" "$tmp/saida" || falha "outro prefixo: mensagem"
[[ $(sql -e "SELECT Valor FROM Configuracao WHERE Chave = 'PrefixoSenha'") == "$prefixo" ]] || falha "o prefixo foi trocado"
entra gerente "$gerente" || falha "outro prefixo: o gerente não entra mais"
echo "ok: outro prefixo recusado"

# --- a migration cut half-way (tables made, not recorded) completes when run again ---
sql -e "DELETE FROM VersaoSchema WHERE Versao >= 2; DROP TABLE ContasReceber"
"$raiz/scripts/db-apply.sh" --socket "$pasta/mysqld.sock" >"$tmp/saida" 2>&1 || falha "migrações de novo"
migracoes=$(ls "$raiz"/db/migrations/[0-9][0-9][0-9]_*.sql | wc -l)
[[ $(sql -e "SELECT COUNT(*) FROM VersaoSchema") == "$migracoes" ]] || falha "migrações não registradas"
sql -e "SELECT COUNT(*) FROM ContasReceber" >/dev/null || falha "a migração não recriou ContasReceber"
"$bin" --verificar >/dev/null 2>&1 || falha "depois das migrações o programa não conecta"
echo "ok: migração interrompida completada"

# --- a stale pid file naming a live process that is not the server ---
"$raiz/scripts/db-server.sh" stop "$pasta"
sleep 600 &
outro=$!
echo "$outro" >"$pasta/mysqld.pid"
"$raiz/scripts/db-server.sh" status "$pasta" >/dev/null && falha "status: o outro processo tomado pelo servidor"
# and settings of an earlier version, which reached the private server over TCP
sed -i '/^Socket=/d' "$VAREKO_CONFIG"
instalar || falha "pid velho: o servidor não subiu"
mariadb-admin --no-defaults --socket="$pasta/mysqld.sock" ping >/dev/null 2>&1 || falha "pid velho: o servidor não responde"
kill -0 "$outro" || falha "pid velho: o outro processo foi afetado no início"
"$bin" --verificar >/dev/null 2>&1 || falha "configuração antiga: o programa não conecta pelo socket"
servidor=$(cat "$pasta/mysqld.pid")
"$raiz/scripts/db-server.sh" stop "$pasta"
kill -0 "$servidor" 2>/dev/null && falha "o servidor não parou"
echo "$outro" >"$pasta/mysqld.pid"
"$raiz/scripts/db-server.sh" stop "$pasta"
kill -0 "$outro" || falha "stop matou o outro processo"
echo "ok: pid velho de outro processo: o servidor sobe e o outro processo fica"

echo "tudo certo em $((SECONDS - t0)) s"
