#!/bin/sh
# Time to the first visible window: a bare Qt window against Horalith started by a returning
# user (a settings file holding the shipped tables, the agreement accepted), interleaved,
# under Xvfb and openbox with a session bus. Prints each program's median and resident memory,
# and the ratio. With PAGES set, also where the last Horalith round's resident memory lies
# (bench/resident_pages.py).
#
#   [PAGES=1] bench/startup.sh [build directory, default build] [rounds, default 10]
set -eu
build=$(cd "${1:-build}" && pwd)
rounds=${2:-10}
launcher=$build/bench/first_window
bare=$build/bench/bare_window
horalith=$build/Horalith.app/Contents/MacOS/Horalith
for f in "$launcher" "$bare" "$horalith"; do
    [ -x "$f" ] || { echo "missing $f: build first" >&2; exit 1; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/config" "$work/data" "$work/runtime"
chmod 700 "$work/runtime"
export HOME="$work" XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" XDG_RUNTIME_DIR="$work/runtime"
unset QT_QPA_PLATFORM WAYLAND_DISPLAY
cat >"$work/config/com.vellora.Horalith4.plist" <<'PLIST'
<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0">
<dict>
	<key>SLAAccepted</key><true/>
	<key>CheckForUpdatesAlertShown</key><true/>
</dict>
</plist>
PLIST

# A desktop session has a session bus: without one, the first use of the bus by either
# program (Qt's own included) would pay for libdbus's attempt to start one.
dbus-run-session -- xvfb-run -a -s "-screen 0 1280x1024x24" sh -s "$launcher" "$bare" "$horalith" "$rounds" "$work" <<'RUN'
launcher=$1 bare=$2 horalith=$3 rounds=$4 work=$5
openbox >/dev/null 2>&1 &
wm=$!
sleep 1
# The first start copies the shipped tables into the settings file: from then on every
# start is a returning user's.
"$launcher" "$horalith" >/dev/null 2>"$work/first-start.log" || true
i=0
while [ "$i" -lt "$rounds" ]; do
    "$launcher" "$bare" >>"$work/bare" 2>/dev/null
    FIRST_WINDOW_SMAPS="$work/smaps" "$launcher" "$horalith" >>"$work/horalith" 2>/dev/null
    i=$((i + 1))
done
kill "$wm"
RUN

median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
b=$(cut -d' ' -f1 "$work/bare" | median)
h=$(cut -d' ' -f1 "$work/horalith" | median)
brss=$(cut -d' ' -f2 "$work/bare" | median)
hrss=$(cut -d' ' -f2 "$work/horalith" | median)
size=$(wc -c <"$work/config/com.vellora.Horalith4.plist")
echo "rounds: $rounds, settings file: $size bytes, load: $(cut -d' ' -f1-3 /proc/loadavg)"
echo "bare Qt window: first window $b ms, RSS $((brss / 1024)) MB"
echo "Horalith:       first window $h ms, RSS $((hrss / 1024)) MB"
awk -v h="$h" -v b="$b" 'BEGIN { printf "ratio: %.2f (target <= 1.5, and <= 100 ms), Horalith RSS target <= 40 MB\n", h / b }'
[ -z "${PAGES:-}" ] || "$(dirname "$0")/resident_pages.py" "$work/smaps"
