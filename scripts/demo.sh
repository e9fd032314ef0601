#!/usr/bin/env bash
# Sets everything up, builds and starts the demo application.
# With a display the main window opens there. Without one, the demo runs on a virtual X display
# and a screenshot of its window is saved (the path is printed); stop it with Ctrl-C.
#
#   scripts/demo.sh                 the demo on its own table (build/demo)
#   scripts/demo.sh --records N     the demo on a table of N generated customers, in its own
#                                   folder (build/demo-records-N), made once and kept
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$root/build

records=""
while [ $# -gt 0 ]; do
  case "$1" in
    --records)
      [ $# -ge 2 ] || { echo "demo.sh: --records needs a number" >&2; exit 2; }
      records=$2
      shift 2 ;;
    --records=*) records=${1#--records=}; shift ;;
    *) echo "demo.sh: unknown argument $1 (use --records N)" >&2; exit 2 ;;
  esac
done
if [ -n "$records" ] && ! [[ "$records" =~ ^[0-9]+$ ]]; then
  echo "demo.sh: --records needs a whole number, not '$records'" >&2
  exit 2
fi

"$root/scripts/setup.sh" "$build"

demo_dir=$build/demo
run_dir=$demo_dir
if [ -n "$records" ]; then
  run_dir=$build/demo-records-$records
  if [ ! -e "$run_dir/.filled" ]; then
    rm -rf "$run_dir"
    mkdir -p "$run_dir"
    cp "$demo_dir/customer.SFD" "$run_dir/"
    cp -r "$demo_dir/DBDEMOS" "$run_dir/"
    echo "Generating $records customers in $run_dir ..."
    "$demo_dir/MakeCustomers" "$run_dir" "$records"
    touch "$run_dir/.filled"
  fi
fi
cd "$run_dir"   # customer.SFD and DBDEMOS are found here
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
