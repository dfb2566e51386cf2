#!/usr/bin/env bash
# Builds and starts Vareko. The first time (no complete installation settings yet) it creates a local
# installation through scripts/instalar-local.sh: on the machine's own MariaDB service when one runs,
# otherwise on a private MariaDB server (data under ~/.local/share/vareko/mariadb, reached through its
# socket only); it loads the schema, the procedures and a demo company, writes the settings and prints
# the demo users' passwords once. A first run that was cut short is completed by the next one.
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
"$here/scripts/instalar-local.sh" "$bin"

exec "$bin" "$@"
