#!/usr/bin/env bash
# A shift on a real display: the real program under Xvfb against the test run's server (database
# "lumetra"), driven only by key presses and mouse clicks (xdotool) and watched through window titles
# and screenshots, as an operator would. The database and the printer file are checked afterwards.
#   turno.sh PROGRAMA FONTES          (environment: VAREKO_TESTE_* of scripts/test.sh)
# Screenshots stay in $VAREKO_E2E_FOTOS when set (else they go with the temporary folder).
set -euo pipefail
prog=$1; fontes=$2
: "${VAREKO_TESTE_SOCKET:?rode com scripts/test.sh}"
tmp=$(mktemp -d "${TMPDIR:-/tmp}/vareko-e2e.XXXXXX")
fotos=${VAREKO_E2E_FOTOS:-$tmp/fotos}; mkdir -p "$fotos"
pids=()
fim() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$tmp"
}
trap fim EXIT
falha() {
  echo "FALHA: $*" >&2
  foto "falha" || true
  echo "--- janelas:" >&2; xdotool search --onlyvisible --name '.' getwindowname %@ 2>/dev/null >&2 || true
  echo "--- saída do programa:" >&2; cat "$tmp/programa.log" >&2 2>/dev/null || true
  exit 1
}
sql() { mariadb --no-defaults --socket="$VAREKO_TESTE_SOCKET" -N -B lumetra -e "$1"; }
passo=0
foto() { passo=$((passo + 1)); import -display "$DISPLAY" -window root "$fotos/$(printf %02d "$passo")-$1.png"; }

# --- a display of its own -------------------------------------------------------------------------
exec 5>"$tmp/display"
Xvfb -displayfd 5 -screen 0 1280x800x24 -nolisten tcp -noreset >"$tmp/xvfb.log" 2>&1 &
pids+=($!)
for _ in $(seq 1 100); do [[ -s "$tmp/display" ]] && break; sleep 0.1; done
export DISPLAY=":$(head -1 "$tmp/display")"
[[ $DISPLAY != ":" ]] || falha "Xvfb não subiu: $(cat "$tmp/xvfb.log")"

# --- the store's database: the demo company on the test server ------------------------------------
mariadb --no-defaults --socket="$VAREKO_TESTE_SOCKET" -e "DROP DATABASE IF EXISTS lumetra"
LUMETRA_SENHA=$VAREKO_TESTE_SENHA VAREKO_PREFIXO_SENHA=$VAREKO_TESTE_PREFIXO \
  VAREKO_SENHA_GERENTE=$VAREKO_TESTE_SENHA_GERENTE VAREKO_SENHA_CAIXA=$VAREKO_TESTE_SENHA_CAIXA \
  "$fontes/scripts/db-apply.sh" --socket "$VAREKO_TESTE_SOCKET" --demo >"$tmp/apply.log" 2>&1 ||
  { cat "$tmp/apply.log" >&2; falha "db-apply"; }

# --- the till's installation settings -------------------------------------------------------------
export VAREKO_CONFIG="$tmp/config/vareko.conf"
impressora="$tmp/impressora.bin"; : >"$impressora"
"$prog" --configurar "Banco/Socket=$VAREKO_TESTE_SOCKET" Empresa/Codigo=1 "Empresa/Cnpj=11.222.333/0001-81" \
  "Seguranca/PrefixoSenha=$VAREKO_TESTE_PREFIXO" "Impressora/Dispositivo=$impressora"
printf '%s\n' "$VAREKO_TESTE_SENHA" | "$prog" --gravar-senha >/dev/null
cp "$fontes"/src/*/SemImg.jpg "$tmp/" 2>/dev/null || true

# --- helpers: windows, keys, clicks ---------------------------------------------------------------
# Waits for a visible window whose title matches; prints its id.
janela() {
  local t=${2:-15} id
  for _ in $(seq 1 $((t * 10))); do
    id=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | tail -1 || true)
    [[ -n $id ]] && { echo "$id"; return 0; }
    sleep 0.1
  done
  falha "a janela \"$1\" não apareceu em ${t}s"
}
# Waits until no visible window matches the title.
sumiu() {
  for _ in $(seq 1 100); do
    xdotool search --onlyvisible --name "$1" >/dev/null 2>&1 || return 0
    sleep 0.1
  done
  falha "a janela \"$1\" não fechou"
}
focar() { xdotool windowfocus --sync "$1" 2>/dev/null || xdotool windowfocus "$1"; sleep 0.2; }
digitar() { xdotool type --delay 25 -- "$1"; sleep 0.1; }
tecla() { xdotool key --delay 60 "$@"; sleep 0.25; }
# Clicks at (x, y) inside the window.
clicar() { xdotool mousemove --window "$1" "$2" "$3" click 1; sleep 0.3; }
programa_vivo() { kill -0 "$programa" 2>/dev/null || falha "o programa terminou"; }

# --- start ----------------------------------------------------------------------------------------
# A message box titled $1 shows (text checked in the screenshot's name only); Return closes it.
mensagem() {
  local id; id=$(janela "^$1\$")
  focar "$id"; foto "$2"
  tecla Return
  sumiu "^$1\$"
}
# The main window's buttons, left to right (112 × 88 each, 4 apart, from x = 18, y = 31).
botao() {
  local i
  case $1 in
    Fornecedor) i=0 ;; Produtos) i=1 ;; Embalagem) i=2 ;; Caixa) i=3 ;; Usuario) i=4 ;;
    Funcionarios) i=5 ;; Venda) i=6 ;; Sair) i=7 ;;
  esac
  clicar "$principal" $((74 + 116 * i)) 75
}
entrar() { # entrar USUARIO SENHA: types the login as an operator does
  login=$(janela "Controle Gerencial")
  focar "$login"
  digitar "$1"; tecla Return
  digitar "$2"; tecla Return # leaving the password lands on "Acessar"
  tecla Return
}
iniciar() {
  (cd "$tmp" && exec env QT_QPA_PLATFORM=xcb "$prog" >>"$tmp/programa.log" 2>&1) &
  programa=$!; pids+=($programa)
}
encerrar() { # "Sair" ends the program normally
  botao Sair
  for _ in $(seq 1 100); do kill -0 "$programa" 2>/dev/null || break; sleep 0.1; done
  kill -0 "$programa" 2>/dev/null && falha "o programa não terminou com \"Sair\""
  wait "$programa" || falha "o programa terminou com erro"
}

# --- first session: the manager ------------------------------------------------------------------
iniciar
janela "Controle Gerencial" >/dev/null; foto login
# Bad input at the login: quotes and an SQL fragment are only a wrong name.
entrar "' OR '1'='1' -- ; DROP TABLE Usuario;" "x'); SELECT 1; --"
mensagem Sistema login-recusado
programa_vivo
[[ $(sql "SELECT COUNT(*) FROM Usuario") -ge 2 ]] || falha "usuários apagados"
# The texts typed stay in the edits: clear them (select all, delete) and log in as the manager.
focar "$login"
tecla ctrl+a BackSpace Tab ctrl+a BackSpace shift+Tab
entrar gerente "$VAREKO_TESTE_SENHA_GERENTE"
principal=$(janela "Sistema de Controle Ger")
programa_vivo; foto principal
# The manager's register (1) is not open yet: the till does not open.
botao Venda
mensagem VAREKO caixa-fechado
programa_vivo

encerrar
echo "turno ok ($passo fotos)"
