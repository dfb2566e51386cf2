# Shared by the tests that drive the real program on a real display (sourced, not run): a display of
# their own (Xvfb) with a small window manager (openbox) on it, as on a store's desktop; the demo
# company in the database "lumetra" of a server of its own; the installation settings; and the
# helpers that wait for windows by title, type, press keys, click and answer message boxes.
# The caller sets prog (the program) and fontes (the source tree) before sourcing it, and calls
# tela_propria, banco_demo and instalar in that order. Everything runs in Brazilian Portuguese, as
# every installation does.
: "${VAREKO_TESTE_SOCKET:?rode com scripts/test.sh}"
export LANG=pt_BR.UTF-8 LC_ALL=pt_BR.UTF-8
tmp=$(mktemp -d "${TMPDIR:-/tmp}/vareko-e2e.XXXXXX")
fotos=${VAREKO_E2E_FOTOS:-$tmp/fotos}; mkdir -p "$fotos"
# A home of its own: the window manager's and the program's files and the exports stay in the test.
export HOME="$tmp/casa" XDG_CONFIG_HOME="$tmp/casa/.config" XDG_CACHE_HOME="$tmp/casa/.cache"
export XDG_RUNTIME_DIR="$tmp/run"
mkdir -p "$HOME"; mkdir -m 0700 "$XDG_RUNTIME_DIR"
pids=()
fim() {
  local i
  # The program first, then the window manager and the display, each by its own id.
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do kill "${pids[i]}" 2>/dev/null || true; done
  wait 2>/dev/null || true
  [[ -d "$tmp/db" ]] && "$fontes/scripts/db-server.sh" stop "$tmp/db" >/dev/null 2>&1 || true
  rm -rf "$tmp"
}
trap fim EXIT
falha() {
  echo "FALHA: $*" >&2
  foto "falha" || true
  echo "--- tela: $ultima_foto" >&2
  echo "--- janelas:" >&2; xdotool search --onlyvisible --name '.' getwindowname %@ >&2 2>/dev/null || true
  echo "--- saída do programa:" >&2; cat "$tmp/programa.log" >&2 2>/dev/null || true
  exit 1
}
sql() { mariadb --no-defaults --socket="$VAREKO_TESTE_SOCKET" -N -B lumetra -e "$1"; }
passo=0; ultima_foto=
foto() {
  passo=$((passo + 1)); ultima_foto="$fotos/$(printf %02d "$passo")-$1.png"
  import -display "$DISPLAY" -window root "$ultima_foto"
}

# --- a display of its own with a window manager -----------------------------------------------------
tela_propria() { # tela_propria LARGURAxALTURA
  exec 5>"$tmp/display"
  Xvfb -displayfd 5 -screen 0 "$1x24" -nolisten tcp -noreset >"$tmp/xvfb.log" 2>&1 &
  pids+=($!)
  for _ in $(seq 1 100); do [[ -s "$tmp/display" ]] && break; sleep 0.1; done
  export DISPLAY=":$(head -1 "$tmp/display")"
  [[ $DISPLAY != ":" ]] || falha "Xvfb não subiu: $(cat "$tmp/xvfb.log")"
  openbox --sm-disable >"$tmp/openbox.log" 2>&1 &
  pids+=($!)
  # The manager announces itself on the root window once it runs.
  for _ in $(seq 1 100); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && return 0
    sleep 0.1
  done
  falha "openbox não subiu: $(cat "$tmp/openbox.log")"
}

# --- the store's database: the demo company on a server of its own ----------------------------------
# The program's database is always "lumetra": each test has a server of its own (started in its
# folder, gone with it), so the shift and the back office run side by side.
# With VAREKO_E2E_CLUSTER (the folder of a running three-node Galera cluster, tests/db/galera.sh),
# the database is made through node 1 and the program's settings list the three nodes.
banco_demo() {
  if [[ -n "${VAREKO_E2E_CLUSTER:-}" ]]; then
    export VAREKO_TESTE_SOCKET="$VAREKO_E2E_CLUSTER/no1/mysqld.sock"
    servidores=$VAREKO_TESTE_SOCKET,$VAREKO_E2E_CLUSTER/no2/mysqld.sock,$VAREKO_E2E_CLUSTER/no3/mysqld.sock
  else
    "$fontes/scripts/db-server.sh" start "$tmp/db" -- --innodb-flush-log-at-trx-commit=2 >"$tmp/servidor.log" 2>&1 ||
      { cat "$tmp/servidor.log" >&2; falha "o servidor de banco não subiu"; }
    export VAREKO_TESTE_SOCKET="$tmp/db/mysqld.sock"
    servidores=$VAREKO_TESTE_SOCKET
  fi
  LUMETRA_SENHA=$VAREKO_TESTE_SENHA VAREKO_PREFIXO_SENHA=$VAREKO_TESTE_PREFIXO \
    VAREKO_SENHA_GERENTE=$VAREKO_TESTE_SENHA_GERENTE VAREKO_SENHA_CAIXA=$VAREKO_TESTE_SENHA_CAIXA \
    "$fontes/scripts/db-apply.sh" --socket "$VAREKO_TESTE_SOCKET" --demo >"$tmp/apply.log" 2>&1 ||
    { cat "$tmp/apply.log" >&2; falha "db-apply"; }
}

# --- the installation settings (the receipt printer writes to a file) ------------------------------
instalar() {
  export VAREKO_CONFIG="$tmp/config/vareko.conf"
  impressora="$tmp/impressora.bin"; : >"$impressora"
  "$prog" --configurar "Banco/Socket=$servidores" Empresa/Codigo=1 "Empresa/Cnpj=11.222.333/0001-81" \
    "Seguranca/PrefixoSenha=$VAREKO_TESTE_PREFIXO" "Impressora/Dispositivo=$impressora"
  printf '%s\n' "$VAREKO_TESTE_SENHA" | "$prog" --gravar-senha >/dev/null
  cp "$fontes"/src/*/SemImg.jpg "$tmp/" 2>/dev/null || true
}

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
# Brings the window forward through the window manager, as a click on it would, and gives it the keys.
focar() {
  timeout 3 xdotool windowactivate --sync "$1" >/dev/null 2>&1 || xdotool windowfocus "$1" 2>/dev/null || true
  sleep 0.1
}
digitar() { xdotool type --delay 15 -- "$1"; sleep 0.1; }
tecla() { xdotool key --delay 50 "$@"; sleep 0.2; }
# Clicks at (x, y) inside the window.
clicar() { xdotool mousemove --window "$1" "$2" "$3" click 1; sleep 0.25; }
# The program still runs (a moment after the last action, for a quit to show; an ended process that
# is not yet reaped counts as ended).
programa_vivo() {
  local estado
  sleep 0.3
  estado=$(awk '{ print $3 }' "/proc/$programa/stat" 2>/dev/null || true)
  [[ -n $estado && $estado != Z ]] || falha "o programa terminou${1:+ ($1)}"
}
# Waits until the window with id $1 is no longer shown ($2 names it in the failure).
fechou() {
  for _ in $(seq 1 100); do
    xdotool search --onlyvisible --name '.' 2>/dev/null | grep -qx "$1" || return 0
    sleep 0.1
  done
  falha "a janela \"$2\" não fechou"
}
# Still shown: the window with id $1 ($2 names it in the failure).
aberta() {
  xdotool search --onlyvisible --name '.' 2>/dev/null | grep -qx "$1" || falha "a janela \"$2\" fechou"
}
# A message box titled $1 shows (its text is told by the screenshot's name $2); the key $3 (Return
# unless told) closes it, and the program goes on running.
mensagem() { # mensagem TITULO FOTO [TECLA]
  local id; id=$(janela "^$1\$")
  focar "$id"; foto "$2"
  tecla "${3:-Return}"
  fechou "$id" "$1"
  programa_vivo "depois de \"$1\" ($2)"
}
# A question titled $1, answered as a cashier does: the key S for "Sim", N for "Não".
pergunta() { # pergunta TITULO FOTO sim|nao
  local id; id=$(janela "^$1\$")
  focar "$id"; foto "$2"
  if [[ $3 == sim ]]; then tecla s; else tecla n; fi
  fechou "$id" "$1"
  programa_vivo "depois de \"$1\" ($2)"
}
# Waits (at most 10 s) until the query answers $2.
esperar() { # esperar SQL VALOR O-QUE
  local v=
  for _ in $(seq 1 50); do
    v=$(sql "$1")
    [[ $v == "$2" ]] && return 0
    sleep 0.2
  done
  falha "$3: esperado \"$2\", o banco tem \"$v\""
}
# The main window's buttons, left to right (112 × 88 each, 4 apart, from x = 18, y = 31).
botao() {
  local i
  case $1 in
    Fornecedor) i=0 ;; Produtos) i=1 ;; Embalagem) i=2 ;; Caixa) i=3 ;; Usuario) i=4 ;;
    Funcionarios) i=5 ;; Venda) i=6 ;; Sair) i=7 ;;
  esac
  focar "$principal"
  clicar "$principal" $((74 + 116 * i)) 75
}
# The main window's menu bar: a click opens its first menu ("Cadastros") with no entry chosen; Right
# moves to the menu numbered $1 (3 = "Relatórios", 4 = "Caixa", 5 = "Contas") with its first entry
# chosen; Down moves to the entry numbered $2 (0 = the first).
menu() { # menu MENU ENTRADA FOTO
  local i
  focar "$principal"
  clicar "$principal" 30 12
  for ((i = 0; i < $1; i++)); do tecla Right; done
  ((${1} > 0)) || tecla Down
  for ((i = 0; i < $2; i++)); do tecla Down; done
  foto "$3"
  tecla Return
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
