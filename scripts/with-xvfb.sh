#!/usr/bin/env bash
# Runs a command on a private X server (Xvfb) with openbox as its window manager, in the
# configuration it is installed with, then stops both.
set -euo pipefail

workdir=$(mktemp -d)
cleanup() {
    [ -n "${wm_pid:-}" ] && kill "$wm_pid" 2>/dev/null || true
    [ -n "${xvfb_pid:-}" ] && kill "$xvfb_pid" 2>/dev/null || true
    rm -rf "$workdir"
}
trap cleanup EXIT

# Xvfb picks a free display number and writes it to the file descriptor it is given.
exec {display_fd}>"$workdir/display"
Xvfb -displayfd "$display_fd" -screen 0 1600x1000x24 -nolisten tcp >"$workdir/xvfb.log" 2>&1 &
xvfb_pid=$!
for _ in $(seq 1 100); do
    [ -s "$workdir/display" ] && break
    sleep 0.1
done
if [ ! -s "$workdir/display" ]; then
    cat "$workdir/xvfb.log" >&2
    echo "with-xvfb: Xvfb did not start" >&2
    exit 1
fi
export DISPLAY=":$(tr -d '[:space:]' <"$workdir/display")"
unset WAYLAND_DISPLAY

# openbox as it is installed, with its usual key and mouse bindings, as a user's desktop has it.
config=/etc/xdg/openbox/rc.xml
if [ ! -f "$config" ]; then
    echo "with-xvfb: $config is missing; openbox runs with its built-in settings" >&2
    config="$workdir/no-rc.xml" # does not exist: openbox takes its built-in settings
fi
openbox --config-file "$config" >"$workdir/openbox.log" 2>&1 &
wm_pid=$!
for _ in $(seq 1 100); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
    sleep 0.1
done

"$@"
