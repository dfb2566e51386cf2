#!/usr/bin/env bash
# The local installation of scripts/run.sh: makes it the first time, finishes one that was cut short
# (a crash, Ctrl+C, a full disk), and on later runs only starts the private server when it is down.
#   scripts/instalar-local.sh PROGRAMA      (PROGRAMA: the built vareko)
# The installation is done when the settings file holds the enciphered database password and the key
# file beside it is whole. Until then every run goes through all the steps again, each of them safe to
# repeat: the server is started (or found running), the database brought up to date keeping the
# password-hash prefix already in it, the program's user given a new password, the settings written
# to a file of their own that replaces the settings file only at the end, and the demo users' passwords
# printed (only passwords that log in: a set-up that never finished gives the demo users the passwords
# it prints; once shown, they are never changed again).
# Environment:
#   VAREKO_CONFIG                settings file (default ~/.config/Vareko/vareko.conf)
#   VAREKO_SENHA_GERENTE / VAREKO_SENHA_CAIXA   passwords of the demo users (generated when unset)
#   VAREKO_SERVIDOR_PROPRIO=1    always the private server, even when the machine runs a MariaDB service
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
bin=${1:?uso: $0 PROGRAMA}
conf="${VAREKO_CONFIG:-${XDG_CONFIG_HOME:-$HOME/.config}/Vareko/vareko.conf}"
export VAREKO_CONFIG="$conf"
chave="$(dirname "$conf")/vareko.chave"
novo="$conf.novo"

ini_get() { # ini_get FILE Section Key
  [[ -f "$1" ]] || return 0
  awk -F= -v s="[$2]" -v k="$3" '$0==s{f=1;next} /^\[/{f=0} f&&$1==k{sub(/^[^=]*=/,"");print;exit}' "$1"
}
rnd() { tr -dc "$2" </dev/urandom | head -c "$1" || true; }
q() { local s=${1//\\/\\\\}; s=${s//\'/\'\'}; printf "'%s'" "$s"; }
# Test hook: stops right after the step named in VAREKO_TESTE_PARAR_APOS, as an interruption would.
passo() { if [[ "${VAREKO_TESTE_PARAR_APOS:-}" == "$1" ]]; then echo "(interrompido após $1)"; exit 99; fi; }

instalada() {
  [[ -f "$conf" && -n "$(ini_get "$conf" Banco SenhaCifrada)" && -f "$chave" && $(stat -c %s "$chave") == 32 ]]
}

pasta=$(ini_get "$conf" Local PastaServidor)
if instalada; then
  if [[ -n "$pasta" ]]; then
    "$here/scripts/db-server.sh" start "$pasta" >/dev/null
    # Installations of earlier versions reached the private server over 127.0.0.1:3306; it now
    # listens on its socket only.
    if [[ -z "$(ini_get "$conf" Banco Socket)" ]]; then "$bin" --configurar "Banco/Socket=$pasta/mysqld.sock"; fi
  fi
  exit 0
fi

if [[ -f "$conf" ]]; then echo "A instalação anterior não terminou; completando-a."
else echo "Primeira execução: criando a instalação local do Vareko."; fi

# 1. The server: the private one when there is one already (this installation's, or one an earlier,
# interrupted run made), else the machine's MariaDB service when it runs, else a new private one.
[[ -n "$pasta" ]] || pasta="${XDG_DATA_HOME:-$HOME/.local/share}/vareko/mariadb"
sys_sock=/run/mysqld/mysqld.sock
sudo_opt=(); [[ $(id -u) -ne 0 ]] && sudo_opt=(--sudo)
if [[ ! -d "$pasta/data/mysql" && "${VAREKO_SERVIDOR_PROPRIO:-}" != 1 ]] &&
   { { command -v systemctl >/dev/null && systemctl is-active --quiet mariadb 2>/dev/null; } ||
     mariadb-admin --no-defaults --socket="$sys_sock" -u root ping >/dev/null 2>&1; }; then
  echo "Usando o serviço MariaDB desta máquina."
  pasta=""
  socket=$sys_sock
  apply=("$here/scripts/db-apply.sh" --socket "$sys_sock" --admin root "${sudo_opt[@]}")
  sql() { "${sudo_opt[@]/--sudo/sudo}" mariadb --no-defaults --socket="$sys_sock" -u root -N -B lumetra "$@"; }
else
  "$here/scripts/db-server.sh" start "$pasta"
  socket="$pasta/mysqld.sock"
  apply=("$here/scripts/db-apply.sh" --socket "$socket")
  sql() { mariadb --no-defaults --socket="$socket" -u "$(id -un)" -N -B lumetra "$@"; }
fi
passo servidor

# 2. The database. The hash prefix already in it is kept: the stored password hashes were made with it.
prefixo=$(sql -e "SELECT Valor FROM Configuracao WHERE Chave = 'PrefixoSenha'" 2>/dev/null || true)
[[ -n "$prefixo" ]] || prefixo="$(rnd 28 'A-Za-z0-9')"
export VAREKO_PREFIXO_SENHA="$prefixo"
export LUMETRA_SENHA="$(rnd 32 'A-Za-z0-9')"
gerado=()
if [[ -z "${VAREKO_SENHA_GERENTE:-}" ]]; then VAREKO_SENHA_GERENTE="$(rnd 10 'a-z0-9')"; gerado+=(gerente); fi
if [[ -z "${VAREKO_SENHA_CAIXA:-}" ]]; then VAREKO_SENHA_CAIXA="$(rnd 10 'a-z0-9')"; gerado+=(caixa); fi
export VAREKO_SENHA_GERENTE VAREKO_SENHA_CAIXA VAREKO_DEMO_REDEFINIR_SENHAS=1
"${apply[@]}" --demo
passo banco

# 3. The settings, into a file of their own; it becomes the settings file only once complete.
rm -f "$novo"
settings=(Empresa/Codigo=1 "Empresa/Cnpj=11.222.333/0001-81" "Banco/Socket=$socket"
          "Seguranca/PrefixoSenha=$prefixo" Servicos/BaseCep=https://viacep.com.br
          Impressora/Dispositivo=/dev/usb/lp0 Impressora/PaginaCodigo=pc850)
[[ -n "$pasta" ]] && settings+=("Local/PastaServidor=$pasta")
VAREKO_CONFIG="$novo" "$bin" --configurar "${settings[@]}"
passo configuracao
printf '%s\n' "$LUMETRA_SENHA" | VAREKO_CONFIG="$novo" "$bin" --gravar-senha >/dev/null
unset LUMETRA_SENHA
passo senha
mv -f "$novo" "$conf"
sync "$conf" "$chave" 2>/dev/null || true

echo "Instalação criada. Configurações: $conf"
echo "Usuários de demonstração (anote; as senhas geradas não são mostradas de novo):"
for u in gerente caixa; do
  [[ $u == gerente ]] && { codigo=1; senha=$VAREKO_SENHA_GERENTE; } || { codigo=2; senha=$VAREKO_SENHA_CAIXA; }
  confere=$(sql -e "SELECT COUNT(*) FROM Usuario WHERE CodEmpresa = 1 AND Codigo = $codigo AND Ativo = 1
                      AND Senha = fn_HashSenha($(q "$senha"))")
  if [[ "$confere" != 1 ]]; then
    printf '  %-7s / (senha definida antes; não foi alterada)\n' "$u"
  elif [[ " ${gerado[*]} " == *" $u "* ]]; then
    printf '  %-7s / %s\n' "$u" "$senha"
  else
    printf '  %-7s / (a senha dada no ambiente)\n' "$u"
  fi
done
echo "Na janela de login, entre como gerente (acesso a todas as telas) ou caixa (só a venda)."
# Shown: from now on a set-up run again leaves the demo users' passwords alone.
sql -e "INSERT IGNORE INTO Configuracao (Chave, Valor) VALUES ('DemoEntregue', NOW())"
