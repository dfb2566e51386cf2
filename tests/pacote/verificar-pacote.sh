#!/usr/bin/env bash
# Builds the Debian package from a build tree and checks it: its name, its control data, its files,
# its postinst, what lintian says of it, that an optimised build carries Debian's hardening, and that
# the database scripts it carries set up a server (the throwaway one of the test run).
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
for dep in libqt6widgets6 libmariadb3 adduser; do
  grep -q "^ Depends:.*$dep" <<<"$info" || falha "dependência $dep ausente: $(grep Depends <<<"$info")"
done
# A till needs no database client (nor the Perl it brings): suggested, never recommended.
grep -q '^ Recommends:.*mariadb-client' <<<"$info" && falha "mariadb-client em Recommends"
grep -q '^ Suggests:.*mariadb-client' <<<"$info" || falha "mariadb-client sugerido"
# A summary and an extended description of several lines that fit 80 columns.
descricao=$(dpkg-deb -f "$deb" Description)
(( $(wc -l <<<"$descricao") >= 4 )) || falha "descrição estendida curta: $descricao"
awk 'length > 80 { exit 1 }' <<<"$descricao" || falha "descrição com linha de mais de 80 colunas"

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
tem '^-rw-r--r-- .* \./usr/share/doc/vareko/copyright$' "o copyright"
tem '^-rw-r--r-- .* \./usr/share/doc/vareko/changelog\.gz$' "o changelog"
tem '^-rw-r--r-- .* \./usr/share/man/man1/vareko\.1\.gz$' "o manual do programa"
tem '^-rw-r--r-- .* \./usr/share/man/man1/vareko-preparar-servidor\.1\.gz$' "o manual do preparo do servidor"

# The menu entry starts the program in the folder that holds SemImg.jpg.
dpkg-deb -x "$deb" "$tmp/raiz"
grep -qx 'Exec=vareko' "$tmp/raiz/usr/share/applications/vareko.desktop" || falha "Exec da entrada de menu"
grep -qx 'Path=/usr/share/vareko' "$tmp/raiz/usr/share/applications/vareko.desktop" || falha "Path da entrada de menu"
grep -q '/usr/share/vareko/scripts/db-apply.sh' "$tmp/raiz/usr/bin/vareko-preparar-servidor" || falha "preparo do servidor"
"$tmp/raiz/usr/bin/vareko" --ajuda >"$tmp/ajuda.txt" || falha "o programa instalado não roda"
grep -q 'gravar-senha' "$tmp/ajuda.txt" || falha "o programa instalado não roda"
# The changelog is the one of this version; the copyright is machine-readable; every option the
# program lists in its help is in its manual page.
[[ $(gzip -dc "$tmp/raiz/usr/share/doc/vareko/changelog.gz" | dpkg-parsechangelog -l - -S Version) == "$versao" ]] ||
  falha "a primeira entrada do changelog não é a versão $versao"
head -1 "$tmp/raiz/usr/share/doc/vareko/copyright" |
  grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' || falha "formato do copyright"
manual=$(MANWIDTH=200 man -E UTF-8 -l "$tmp/raiz/usr/share/man/man1/vareko.1.gz" 2>&1)
for opcao in $(grep -oE -- '--[a-z][a-z-]+' "$tmp/ajuda.txt" | sort -u); do
  grep -qe "$opcao" <<<"$manual" || falha "a opção $opcao não está no manual"
done

# The postinst creates the group "vareko" only when missing, and stops when it cannot.
dpkg-deb -e "$deb" "$tmp/controle"
[[ -x "$tmp/controle/postinst" ]] || falha "postinst executável"
mkdir "$tmp/falsos"
cat >"$tmp/falsos/getent" <<'FIM'
#!/bin/sh
[ "$GRUPO_EXISTE" = sim ]
FIM
cat >"$tmp/falsos/addgroup" <<'FIM'
#!/bin/sh
echo "addgroup $*" >>"$CHAMADAS"
[ "$ADDGROUP_FALHA" != sim ]
FIM
chmod +x "$tmp/falsos/getent" "$tmp/falsos/addgroup"
# grupo existe | addgroup falha | status esperado | chamada esperada
while IFS='|' read -r existe falhaadd status chamada; do
  : >"$tmp/chamadas"
  rc=0
  PATH="$tmp/falsos:$PATH" CHAMADAS="$tmp/chamadas" GRUPO_EXISTE=$existe ADDGROUP_FALHA=$falhaadd \
    "$tmp/controle/postinst" configure >/dev/null 2>&1 || rc=$?
  [[ $rc == "$status" && $(cat "$tmp/chamadas") == "$chamada" ]] ||
    falha "postinst (grupo existe: $existe, addgroup falha: $falhaadd): status $rc, chamou '$(cat "$tmp/chamadas")'"
done <<'CASOS'
nao|nao|0|addgroup --system vareko
sim|nao|0|
nao|sim|1|addgroup --system vareko
CASOS

# Lintian passes the package without errors or warnings. A tree built without the optimiser (the
# tests' Debug build) cannot be fortified (_FORTIFY_SOURCE needs -O1 or more): only there the
# fortify tag is let through, and an optimised tree, configured only, shows that it gets the flag.
tipo=$(sed -n 's/^CMAKE_BUILD_TYPE:[A-Z]*=//p' "$build/CMakeCache.txt")
suprimir=()
case "${tipo:-RelWithDebInfo}" in # the project's default when none is given
  Release | RelWithDebInfo | MinSizeRel) ;;
  *) suprimir=(--suppress-tags hardening-no-fortify-functions) ;;
esac
lintian --pedantic --fail-on error,warning "${suprimir[@]}" "$deb" >"$tmp/lintian.txt" 2>&1 ||
  { cat "$tmp/lintian.txt" >&2; falha "lintian: erros ou avisos"; }
cat "$tmp/lintian.txt" # the informational and pedantic tags, if any, for whoever reads the log
cmake -S "$fontes" -B "$tmp/release" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVAREKO_TESTS=OFF -DVAREKO_BENCH=OFF \
  >"$tmp/release.log" 2>&1 || { cat "$tmp/release.log" >&2; falha "configuração Release"; }
for flag in -D_FORTIFY_SOURCE=2 -fstack-protector-strong -fstack-clash-protection -fcf-protection \
            -Werror=format-security; do
  grep -qe "$flag" "$tmp/release/compile_commands.json" || falha "a compilação Release não tem $flag"
done
for flag in -z,relro -z,now -pie; do
  grep -qe "$flag" "$tmp/release/build.ninja" || falha "a ligação Release não tem $flag"
done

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
