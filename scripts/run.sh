#!/usr/bin/env bash
# Builds and starts Vareko. The first time (no installation settings yet) it creates a local
# installation: on the machine's own MariaDB service when one runs, otherwise on a private MariaDB
# server (data under ~/.local/share/vareko/mariadb, 127.0.0.1 port 3306); it loads the schema, the
# procedures and a demo company, writes the settings and prints the demo users' passwords once.
# Later runs reuse that installation and start the private server when it is down.
#   VAREKO_SENHA_GERENTE / VAREKO_SENHA_CAIXA: passwords of the demo users (generated when unset)
#   VAREKO_CONFIG: another settings file (default ~/.config/Vareko/vareko.conf)
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build="$here/build-run"

"$here/scripts/deps.sh"
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVAREKO_TESTS=OFF -DVAREKO_BENCH=OFF >/dev/null
cmake --build "$build" -j"$(nproc)"
bin="$build/vareko"

export VAREKO_CONFIG="${VAREKO_CONFIG:-${XDG_CONFIG_HOME:-$HOME/.config}/Vareko/vareko.conf}"
ini_get() { # ini_get Section Key
  [[ -f "$VAREKO_CONFIG" ]] || return 0
  awk -F= -v s="[$1]" -v k="$2" '$0==s{f=1;next} /^\[/{f=0} f&&$1==k{sub(/^[^=]*=/,"");print;exit}' "$VAREKO_CONFIG"
}
rnd() { tr -dc "$2" </dev/urandom | head -c "$1" || true; }

if [[ ! -f "$VAREKO_CONFIG" ]]; then
  echo "Primeira execução: criando a instalação local do Vareko."
  sudo_opt=(); [[ $(id -u) -ne 0 ]] && sudo_opt=(--sudo)
  sys_sock=/run/mysqld/mysqld.sock
  pasta=""
  if { command -v systemctl >/dev/null && systemctl is-active --quiet mariadb 2>/dev/null; } ||
     mariadb-admin --no-defaults --socket="$sys_sock" -u root ping >/dev/null 2>&1; then
    echo "Usando o serviço MariaDB desta máquina."
    apply=("$here/scripts/db-apply.sh" --socket "$sys_sock" --admin root "${sudo_opt[@]}")
  else
    pasta="${XDG_DATA_HOME:-$HOME/.local/share}/vareko/mariadb"
    "$here/scripts/db-server.sh" start "$pasta" --port 3306 --bind 127.0.0.1
    apply=("$here/scripts/db-apply.sh" --socket "$pasta/mysqld.sock")
  fi
  export LUMETRA_SENHA="$(rnd 32 'A-Za-z0-9')"
  export VAREKO_PREFIXO_SENHA="$(rnd 28 'A-Za-z0-9')"
  gerado=()
  if [[ -z "${VAREKO_SENHA_GERENTE:-}" ]]; then VAREKO_SENHA_GERENTE="$(rnd 10 'a-z0-9')"; gerado+=(gerente); fi
  if [[ -z "${VAREKO_SENHA_CAIXA:-}" ]]; then VAREKO_SENHA_CAIXA="$(rnd 10 'a-z0-9')"; gerado+=(caixa); fi
  export VAREKO_SENHA_GERENTE VAREKO_SENHA_CAIXA
  "${apply[@]}" --demo
  settings=(Banco/Servidor=127.0.0.1 Empresa/Codigo=1 "Empresa/Cnpj=11.222.333/0001-81"
            "Seguranca/PrefixoSenha=$VAREKO_PREFIXO_SENHA" Servicos/BaseCep=https://viacep.com.br
            Impressora/Dispositivo=/dev/usb/lp0 Impressora/PaginaCodigo=pc850)
  [[ -n "$pasta" ]] && settings+=("Local/PastaServidor=$pasta")
  "$bin" --configurar "${settings[@]}"
  printf '%s\n' "$LUMETRA_SENHA" | "$bin" --gravar-senha >/dev/null
  unset LUMETRA_SENHA
  echo "Instalação criada. Configurações: $VAREKO_CONFIG"
  echo "Usuários de demonstração (anote; as senhas geradas não são mostradas de novo):"
  for u in gerente caixa; do
    if [[ " ${gerado[*]} " == *" $u "* ]]; then
      [[ $u == gerente ]] && echo "  gerente / $VAREKO_SENHA_GERENTE" || echo "  caixa   / $VAREKO_SENHA_CAIXA"
    else
      echo "  $u / (a senha dada no ambiente)"
    fi
  done
  echo "Na janela de login, entre como gerente (acesso a todas as telas) ou caixa (só a venda)."
else
  pasta=$(ini_get Local PastaServidor)
  if [[ -n "$pasta" ]]; then "$here/scripts/db-server.sh" start "$pasta" --port 3306 --bind 127.0.0.1 >/dev/null; fi
fi

exec "$bin" "$@"
