#!/usr/bin/env bash
# The demo read by a screen reader from outside: the demo runs on a virtual display with the
# desktop's accessibility bus; read_grid_atspi.py reads and drives it through that bus, then
# announce_moves_atspi.py listens to what each of a clerk's moves tells a reader.
#   screen_reader_test.sh <MemoryTableDemo> <demo run folder> <customer csv> <OtherClerk>
# Exits 77 (skipped) when the virtual display, the session bus, the accessibility bus, xdotool or
# the Python bindings are missing. The demo runs on the display, not off screen: the off-screen
# platform has no accessibility bus.
set -uo pipefail
demo=$(realpath "$1") run_dir=$(realpath "$2") csv=$(realpath "$3") other_clerk=$(realpath "$4")
here=$(cd "$(dirname "$0")" && pwd)
python=/usr/bin/python3
for tool in Xvfb xdotool dbus-run-session /usr/libexec/at-spi-bus-launcher "$python"; do
  command -v "$tool" >/dev/null 2>&1 || { echo "skipped: $tool is missing"; exit 77; }
done
"$python" -c "import pyatspi" 2>/dev/null || { echo "skipped: python3-pyatspi is missing"; exit 77; }

work=$(mktemp -d)
cleanup() {
  [ -n "${xvfb:-}" ] && kill "$xvfb" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
cp "$run_dir/customer.SFD" "$work/"
cp -r "$run_dir/DBDEMOS" "$work/"
records=$(($(grep -c . "$csv") - 1))

# A display number of Xvfb's own choosing.
exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb=$!
for _ in $(seq 1 50); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || { echo "skipped: Xvfb did not start"; cat "$work/xvfb.log"; exit 77; }
export DISPLAY=:$(head -n1 "$work/display")

# Inside a session bus of its own: the accessibility bus, then for each reader a demo of its own on
# the same table (the second finds the customers the first one added).
cat >"$work/session.sh" <<INNER
/usr/libexec/at-spi-bus-launcher --launch-immediately >"$work/atspi.log" 2>&1 &
bus=\$!
sleep 1
cd "$work"
read_with() {
  QT_QPA_PLATFORM=xcb QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 "$demo" >>"$work/demo.log" 2>&1 &
  app=\$!
  "$python" "\$@"
  result=\$?
  kill \$app 2>/dev/null
  wait \$app 2>/dev/null
  return \$result
}
read_with "$here/read_grid_atspi.py" --check $records &&
  read_with "$here/announce_moves_atspi.py" "$other_clerk" --check $records
rc=\$?
kill \$bus 2>/dev/null
exit \$rc
INNER
timeout 300 dbus-run-session -- bash "$work/session.sh" 2> >(grep -v "fd limit" >&2)
rc=$?
if [ $rc -ne 0 ] && [ $rc -ne 77 ]; then
  echo "--- demo output"
  cat "$work/demo.log"
fi
exit $rc
