#!/usr/bin/env bash
# Sets up a fresh Debian machine, builds the program, writes a fresh program
# folder and starts ZQ in it. Arguments go to ZQ (the terminal identity,
# e.g. 012345678ABC).
#
#   ZQ_RUN_DIR=folder   run in this folder instead of a new one under /tmp
#                       (filled from the generated program folder when empty)
#   ZQ_SCENARIO=file    play a scenario (docs/scenarios.md); runs without a
#                       screen on Qt's offscreen platform
#   ZQ_TRANSCRIPT=file  where the scenario's transcript goes
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
cd "$ROOT"

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${ZQ_SCENARIO:-}" ]; then
  cat >&2 <<'MSG'
ZQ es un programa con ventanas y aquí no hay pantalla (DISPLAY y WAYLAND_DISPLAY están vacías).
Para tener una:
  - ejecútelo desde un escritorio gráfico, o indique la pantalla: DISPLAY=:0 bash scripts/run.sh
  - o con una pantalla virtual:                                   xvfb-run -a bash scripts/run.sh
Sin pantalla se puede reproducir un escenario (sin ventanas visibles):
  ZQ_SCENARIO=archivo.scn ZQ_TRANSCRIPT=/tmp/transcripcion.txt bash scripts/run.sh
MSG
  exit 2
fi

bash scripts/deps.sh
BUILD=${BUILD:-build}
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$BUILD" --target ZQ program_folder -j "$(nproc)"

# Paths given relative to the repository stay valid once ZQ runs elsewhere.
for var in ZQ_SCENARIO ZQ_TRANSCRIPT; do
  val=${!var:-}
  if [ -n "$val" ] && [ "${val#/}" = "$val" ]; then export "$var=$ROOT/$val"; fi
done
if [ -n "${ZQ_SCENARIO:-}" ] && [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  export QT_QPA_PLATFORM=offscreen
fi

RUN_DIR=${ZQ_RUN_DIR:-$(mktemp -d /tmp/zq-programa.XXXXXX)}
mkdir -p "$RUN_DIR"
if [ -z "$(ls -A "$RUN_DIR")" ]; then cp -r "$ROOT/$BUILD/program/." "$RUN_DIR/"; fi
echo "Carpeta del programa: $RUN_DIR" >&2
cd "$RUN_DIR"
exec "$ROOT/$BUILD/ZQ" "$@"
