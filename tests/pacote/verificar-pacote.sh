#!/usr/bin/env bash
# Builds the Debian package from a build tree and checks it: its name, its control data, its files,
# and that the database scripts it carries set up a server (the throwaway one of the test run).
#   verificar-pacote.sh BUILD VERSAO FONTES
set -euo pipefail
build=$1; versao=$2; fontes=$3
tmp=$(mktemp -d "${TMPDIR:-/tmp}/vareko-pacote.XXXXXX")
trap 'rm -rf "$tmp"' EXIT
falha() { echo "FALHA: $*" >&2; exit 1; }

cpack -G DEB -B "$tmp" --config "$build/CPackConfig.cmake" >"$tmp/cpack.log" 2>&1 || { cat "$tmp/cpack.log" >&2; falha "cpack"; }
deb="$tmp/vareko_${versao}_amd64.deb"
[[ -f "$deb" ]] || { ls "$tmp" >&2; falha "pacote $deb não gerado"; }

info=$(dpkg-deb -I "$deb")
grep -q '^ Package: vareko$' <<<"$info" || falha "nome do pacote"
grep -q '^ Architecture: amd64$' <<<"$info" || falha "arquitetura"
grep -q "^ Version: $versao$" <<<"$info" || falha "versão"
for dep in libqt6widgets6 libmariadb3; do
  grep -q "^ Depends:.*$dep" <<<"$info" || falha "dependência $dep ausente: $(grep Depends <<<"$info")"
done

conteudo=$(dpkg-deb -c "$deb")
tem() { grep -qE "$1" <<<"$conteudo" || falha "falta no pacote: $2"; }
tem '^-rwxr-xr-x .* \./usr/bin/vareko$' "o programa (executável)"
tem '^-rwxr-xr-x .* \./usr/bin/vareko-preparar-servidor$' "o comando de preparo do servidor (executável)"
tem ' \./usr/share/applications/vareko\.desktop$' "a entrada de menu"
tem ' \./usr/share/icons/hicolor/scalable/apps/vareko\.svg$' "o ícone"
tem '^-rwxr-xr-x .* \./usr/share/vareko/scripts/db-apply\.sh$' "db-apply.sh"
tem ' \./usr/share/vareko/db/migrations/001_[a-z_]+\.sql$' "as migrações"
tem ' \./usr/share/vareko/db/procedures/vendas\.sql$' "os procedimentos"
if compgen -G "$fontes/src/*/SemImg.jpg" >/dev/null || compgen -G "$fontes/SemImg.jpg" >/dev/null ||
   compgen -G "$fontes/recursos/SemImg.jpg" >/dev/null; then
  tem ' \./usr/share/vareko/SemImg\.jpg$' "SemImg.jpg"
fi
grep -q '/db/test/' <<<"$conteudo" && falha "os procedimentos de teste não vão no pacote"

# The menu entry starts the program in the folder that holds SemImg.jpg.
dpkg-deb -x "$deb" "$tmp/raiz"
grep -qx 'Exec=vareko' "$tmp/raiz/usr/share/applications/vareko.desktop" || falha "Exec da entrada de menu"
grep -qx 'Path=/usr/share/vareko' "$tmp/raiz/usr/share/applications/vareko.desktop" || falha "Path da entrada de menu"
grep -q '/usr/share/vareko/scripts/db-apply.sh' "$tmp/raiz/usr/bin/vareko-preparar-servidor" || falha "preparo do servidor"
"$tmp/raiz/usr/bin/vareko" --ajuda | grep -q 'gravar-senha' || falha "o programa instalado não roda"

# The scripts as packaged set up a database on the test server.
if [[ -n "${VAREKO_TESTE_SOCKET:-}" ]]; then
  banco=vareko_t_pacote
  mariadb --no-defaults --socket="$VAREKO_TESTE_SOCKET" -e "DROP DATABASE IF EXISTS $banco"
  "$tmp/raiz/usr/share/vareko/scripts/db-apply.sh" --socket "$VAREKO_TESTE_SOCKET" --database $banco >"$tmp/apply.log" 2>&1 ||
    { cat "$tmp/apply.log" >&2; falha "db-apply.sh do pacote"; }
  n=$(mariadb --no-defaults --socket="$VAREKO_TESTE_SOCKET" -N -B -e \
      "SELECT COUNT(*) FROM information_schema.ROUTINES WHERE ROUTINE_SCHEMA='$banco' AND ROUTINE_NAME='SP_InserirPedidoVenda'")
  mariadb --no-defaults --socket="$VAREKO_TESTE_SOCKET" -e "DROP DATABASE IF EXISTS $banco"
  [[ $n == 1 ]] || falha "o banco preparado pelo pacote não tem os procedimentos"
fi
echo "pacote ok: $(basename "$deb")"
