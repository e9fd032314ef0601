#!/usr/bin/env bash
# Sets everything up, builds and starts the demo application.
# With a display the main window opens there. Without one, the demo runs on a virtual X display
# and a screenshot of its window is saved (the path is printed); stop it with Ctrl-C. Without a
# display and without --records it runs on a table of its own that holds the sample customers
# (build/demo-sample, made once), so that the screenshot shows a filled grid.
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
has_display=""
if [ -n "${DISPLAY:-}" ] && [ "${QT_QPA_PLATFORM:-}" != "offscreen" ]; then has_display=yes; fi
# A folder of its own with the demo's run files and a table filled by MakeCustomers (once).
filled_folder() {
  local dir=$1 what=$2
  if [ ! -e "$dir/.filled" ]; then
    rm -rf "$dir"
    mkdir -p "$dir"
    cp "$demo_dir/customer.SFD" "$dir/"
    cp -r "$demo_dir/DBDEMOS" "$dir/"
    echo "Filling the table in $dir ($what) ..."
    "$demo_dir/MakeCustomers" "$dir" "$what"
    touch "$dir/.filled"
  fi
}
if [ -n "$records" ]; then
  run_dir=$build/demo-records-$records
  filled_folder "$run_dir" "$records"
elif [ -z "$has_display" ]; then
  run_dir=$build/demo-sample
  filled_folder "$run_dir" sample
fi
cd "$run_dir"   # customer.SFD and DBDEMOS are found here
if [ -n "$has_display" ]; then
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
