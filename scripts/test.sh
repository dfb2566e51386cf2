#!/usr/bin/env bash
# Runs the whole test suite: installs what is missing, builds (with AddressSanitizer and
# UndefinedBehaviorSanitizer unless --plain), starts a throwaway MariaDB server in a temporary
# folder (its own socket, no network), runs ctest and stops the server whatever happened.
#   scripts/test.sh [--plain] [ctest arguments...]      (VAREKO_BUILD_DIR: build folder to use)
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
sanitize=ON; build="$here/build-test"
if [[ "${1:-}" == "--plain" ]]; then sanitize=OFF; build="$here/build-test-plain"; shift; fi
build="${VAREKO_BUILD_DIR:-$build}" # another build folder (several checkouts or runs side by side)

"$here/scripts/deps.sh"
# Rebuilds in other checkouts of the same tree reuse compiled objects when ccache is there.
if command -v ccache >/dev/null; then export CMAKE_CXX_COMPILER_LAUNCHER=ccache CCACHE_BASEDIR="${CCACHE_BASEDIR:-$(dirname "$here")}"; fi
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVAREKO_SANITIZE=$sanitize -DVAREKO_BENCH=OFF >/dev/null
cmake --build "$build" -j"$(nproc)"

. "$here/scripts/servidor-teste.sh"
if [[ "$*" == "-L unit" ]]; then
  # The unit tier needs no server; the machine's till-wide settings still never reach it.
  sem_servidor=$(mktemp -d "${TMPDIR:-/tmp}/vareko-unit.XXXXXX")
  trap 'rm -rf "$sem_servidor"' EXIT INT TERM
  export VAREKO_CONFIG_SISTEMA="$sem_servidor/sistema/vareko.conf"
else
  servidor_teste teste
fi
export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:strict_string_checks=1"
export LSAN_OPTIONS="suppressions=$here/tests/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
# LeakSanitizer needs ptrace; where the machine forbids it, leaks are not checked (the rest is).
if [[ $sanitize == ON ]] && "$build/tests/core/tst_formatos" -silent 2>&1 | grep -q "LeakSanitizer has encountered a fatal error"; then
  echo "aviso: LeakSanitizer não funciona nesta máquina; vazamentos não serão verificados" >&2
  export ASAN_OPTIONS="${ASAN_OPTIONS/detect_leaks=1/detect_leaks=0}"
fi

cd "$build"
ctest --output-on-failure -j"$(nproc)" "$@"
