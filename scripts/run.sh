#!/usr/bin/env bash
# Sets up, builds and starts the viewer on the bundled sample data.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh
build=${BUILD_DIR:-build}
cmake -S . -B "$build" -G Ninja >/dev/null
cmake --build "$build" -j"$(nproc)" --target tactilo
cd data   # the viewer reads gl.dat from its working directory
if [ -n "${DISPLAY:-}" ]; then
  exec "../$build/tactilo" "$@"
fi
cat >&2 <<'MSG'
No display: DISPLAY is not set, so there is no screen to show the viewer on.
Starting it on a virtual display (xvfb-run) instead: it runs, but nothing is visible.
Run this command from a desktop session to see it. Stop it with Ctrl+C.
MSG
exec xvfb-run -a -s "-screen 0 1280x1024x24" "../$build/tactilo" "$@"
