#!/bin/sh
# The palette at rest: Horalith under Xvfb and openbox with twenty clocks that show seconds,
# measured for 60 s after a settling time (10 s, or SETTLE seconds). Prints the CPU used (from
# /proc, percent of one core, from every thread's time on a CPU; target <= 0.08 %) and the main
# thread's wake-ups per second (the times it slept and was woken; preemptions on a busy
# machine are apart), then, from a second start that logs its ticks for 30 s (the log costs
# CPU of its own), the ticks per second (target <= 1.05) and how late after the whole second
# they fired.
#
#   [SETTLE=s] bench/palette_idle.sh [build directory, default build] [style: 0 digital, 1 analog]
#                         [palette opacity, default 1.0; below it the pointer stays away]
set -eu
build=$(cd "${1:-build}" && pwd)
style=${2:-0}
opacity=${3:-1.0}
horalith=$build/Horalith.app/Contents/MacOS/Horalith
[ -x "$horalith" ] || { echo "missing $horalith: build first" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/config" "$work/data" "$work/runtime"
chmod 700 "$work/runtime"
export HOME="$work" XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" XDG_RUNTIME_DIR="$work/runtime"
unset QT_QPA_PLATFORM WAYLAND_DISPLAY
settings=$work/config/com.vellora.Horalith4.plist
cat >"$settings" <<'PLIST'
<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0">
<dict>
	<key>SLAAccepted</key><true/>
	<key>CheckForUpdatesAlertShown</key><true/>
</dict>
</plist>
PLIST

xvfb-run -a -s "-screen 0 1920x1080x24" sh -s "$horalith" "$work" "$style" "$opacity" "${SETTLE:-10}" <<'RUN'
horalith=$1 work=$2 style=$3 opacity=$4 settle=$5
settings=$work/config/com.vellora.Horalith4.plist
openbox >/dev/null 2>&1 &
wm=$!
sleep 1
# The first start copies the shipped tables and the first clock into the settings file.
"$horalith" >/dev/null 2>&1 &
app=$!
sleep 3
kill -TERM "$app"; wait "$app" || true
python3 - "$settings" "$style" "$opacity" <<'PY'
import copy, plistlib, sys
path, style, opacity = sys.argv[1], int(sys.argv[2]), float(sys.argv[3])
with open(path, 'rb') as f:
    d = plistlib.load(f)
first = d['Clocks'][0]
clocks = []
for i in range(20):
    c = copy.deepcopy(first)
    c.update(ShowSeconds=True, Label=i % 8, ShowDate=i % 2 == 0, AlternateText='Clock %d' % i)
    clocks.append(c)
d.update(Clocks=clocks, ShowPalette=True, VerticalPalette=True, PaletteStyle=style, PaletteOpacity=opacity,
         PaletteFrame='{{5, 5}, {10, 10}}')
for k in ('FirstDisplayedClock', 'LastDisplayedClock'):
    d.pop(k, None)
with open(path, 'wb') as f:
    plistlib.dump(d, f)
PY
sample() { # $1: file. Time, utime+stime of the process (clock ticks), the main thread's
    # voluntary and involuntary context switches, then every thread's time on a CPU (ns).
    {
        echo "$(date +%s.%N) $(awk '{ print $14 + $15 }' "/proc/$app/stat")" \
            "$(awk '/^voluntary_ctxt/ { v = $2 } /^nonvoluntary_ctxt/ { n = $2 } END { print v, n }' "/proc/$app/task/$app/status")"
        for t in /proc/"$app"/task/*; do echo "${t##*/} $(cut -d' ' -f1 "$t/schedstat")"; done
    } >"$1"
}
"$horalith" >/dev/null 2>&1 &
app=$!
sleep "$settle"
sample "$work/before"
sleep 60
sample "$work/after"
kill -TERM "$app"; wait "$app" || true
QT_LOGGING_RULES="horalith.palette.tick.debug=true" "$horalith" >/dev/null 2>"$work/run.log" &
app=$!
sleep 10
date +%s.%N >"$work/ticks-from"
sleep 30
date +%s.%N >"$work/ticks-to"
kill -TERM "$app"; wait "$app" || true
kill "$wm"
RUN

hz=$(getconf CLK_TCK)
read -r t0 c0 v0 n0 <"$work/before"
read -r t1 c1 v1 n1 <"$work/after"
read -r l0 <"$work/ticks-from"
read -r l1 <"$work/ticks-to"
# A thread's time counts from the first sample, or from its start when it began later.
ns=$(awk 'FNR == 1 { next } FILENAME == ARGV[1] { b[$1] = $2; next } { d += $2 - ($1 in b ? b[$1] : 0) } END { print d + 0 }' \
    "$work/before" "$work/after")
awk -v c0="$c0" -v c1="$c1" -v v0="$v0" -v v1="$v1" -v n0="$n0" -v n1="$n1" -v t0="$t0" -v t1="$t1" -v hz="$hz" \
    -v l0="$l0" -v l1="$l1" -v ns="$ns" -v logfile="$work/run.log" '
BEGIN {
    while ((getline line < logfile) > 0) {
        if (split(line, f, "tick ") < 2) continue
        t = f[2] + 0
        if (t < l0 || t > l1) continue
        n++
        late = t - int(t)
        if (late > maxLate) maxLate = late
        sum += late
    }
    s = t1 - t0
    printf "load: %s\n", "'"$(cut -d' ' -f1-3 /proc/loadavg)"'"
    printf "CPU: %.3f %% of a core (target <= 0.08 %%) over %.1f s: %.1f ms on a CPU, all threads\n", 100 * ns / 1e9 / s, s, ns / 1e6
    printf "     (%.3f %% in whole clock ticks of utime + stime)\n", 100 * (c1 - c0) / hz / s
    printf "ticks: %.3f/s (target <= 1.05), late after the second: mean %.1f ms, max %.1f ms\n", n / (l1 - l0), n ? 1000 * sum / n : 0, 1000 * maxLate
    printf "main-thread wake-ups: %.2f/s (voluntary switches; %.2f/s more taken away by the scheduler)\n", (v1 - v0) / s, (n1 - n0) / s
}'
