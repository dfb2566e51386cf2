# Sourced by test.sh and bench.sh: starts a throwaway MariaDB server in a temporary folder (socket
# only), stops it and removes the folder when the calling script ends, and exports the VAREKO_TESTE_*
# environment the database tests and benchmarks read.   servidor_teste NOME
# Its data are thrown away, so commits are not synced to disk one by one (a store's server is).
# The scripts are applied once, to a template database (VAREKO_TESTE_MODELO); each test program's
# database is a copy of it (tests/db/copiar-modelo.sh), made in a fraction of the time.
servidor_raiz=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

parar_servidor_teste() {
  "$servidor_raiz/scripts/db-server.sh" stop "$servidor_tmp/db" >/dev/null 2>&1 || true
  rm -rf "$servidor_tmp"
}

servidor_teste() {
  servidor_tmp=$(mktemp -d "${TMPDIR:-/tmp}/vareko-$1.XXXXXX")
  trap parar_servidor_teste EXIT INT TERM
  "$servidor_raiz/scripts/db-server.sh" start "$servidor_tmp/db" -- --innodb-flush-log-at-trx-commit=2 >/dev/null
  rnd() { tr -dc 'A-Za-z0-9' </dev/urandom | head -c "$1" || true; }
  export VAREKO_TESTE_SOCKET="$servidor_tmp/db/mysqld.sock"
  export VAREKO_TESTE_SENHA="$(rnd 24)"
  export VAREKO_TESTE_PREFIXO="$(rnd 28)"
  export VAREKO_TESTE_SENHA_GERENTE="gerente-$1" VAREKO_TESTE_SENHA_CAIXA="caixa-$1"
  # The machine's own till-wide settings (an installed package) never reach the tests.
  export VAREKO_CONFIG_SISTEMA="$servidor_tmp/sistema/vareko.conf"
  local saida
  if ! saida=$(LUMETRA_SENHA="$VAREKO_TESTE_SENHA" VAREKO_PREFIXO_SENHA="$VAREKO_TESTE_PREFIXO" \
               VAREKO_SENHA_GERENTE="$VAREKO_TESTE_SENHA_GERENTE" VAREKO_SENHA_CAIXA="$VAREKO_TESTE_SENHA_CAIXA" \
               "$servidor_raiz/scripts/db-apply.sh" --socket "$VAREKO_TESTE_SOCKET" --database vareko_modelo \
               --demo --test 2>&1); then
    echo "$saida" >&2
    return 1
  fi
  export VAREKO_TESTE_MODELO=vareko_modelo
}
