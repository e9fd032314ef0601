#!/usr/bin/env bash
# Sets everything up, builds and starts the demo application.
# With a display the main window opens there. Without one, the demo runs on a virtual X display
# and a screenshot of its window is saved (the path is printed); stop it with Ctrl-C.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$root/build
"$root/scripts/setup.sh" "$build"

demo_dir=$build/demo
cd "$demo_dir"   # customer.SFD and DBDEMOS are found here
if [ -n "${DISPLAY:-}" ] && [ "${QT_QPA_PLATFORM:-}" != "offscreen" ]; then
  exec "$demo_dir/MemoryTableDemo"
fi

shot=${QF_DEMO_SCREENSHOT:-$root/out/demo.png}
mkdir -p "$(dirname "$shot")"
display=:77
Xvfb $display -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
trap 'kill $xvfb 2>/dev/null || true' EXIT
sleep 1
echo "No display: the demo runs on the virtual display $display."
DISPLAY=$display QF_DEMO_SCREENSHOT=$shot "$demo_dir/MemoryTableDemo" &
demo=$!
for _ in $(seq 1 50); do [ -s "$shot" ] && break; sleep 0.2; done
if [ -s "$shot" ]; then
  echo "Screenshot of the running demo window: $shot"
else
  echo "The demo did not show its window; see the messages above." >&2
fi
echo "The demo keeps running on $display; press Ctrl-C to stop it."
wait $demo
