#!/usr/bin/env bash
# Takes the screenshots the text-recognition benchmark scores beside the drawn settings pictures
# (bench/data/ui-text/), each with its truth (NAME.tsv beside NAME.png): real screenshots of real
# programs on a private X server (Xvfb, 24-bit) with openbox, grabbed from the root window as a
# screenshot tool does.
#
# - desktop-dark, desktop-pattern: whole 1920x1080 desktops, a dark background (plain, or a
#   pattern of xsetroot) with several light and dark windows, a dialog, xclock and xlogo (no text).
# - terminal-build, terminal-data: xterm windows, DejaVu Sans Mono 12 px in a dark theme, with a
#   coloured prompt, `ls -l`, compiler errors, JSON, grep matches and a table of `column -t`.
# - window-workbench, window-dark-ui, window-paragraphs, window-dialog: single windows of Qt
#   widgets (tests/helpers/TextFixtureWindows.cpp): a light window with a dark build-output panel,
#   an accent-coloured button, a selected row and grey 11 px print; a dark-theme form; mixed
#   English and Chinese prose; a small dialog; a preferences form with a row of check boxes.
# - settings-en-*, settings-zh-*: Larkspool's own settings window, in English and Chinese.
#
# With the arguments "window SCENE" only the tuned single window SCENE is taken.
#
# Held out from tuning (bench/data/ui-text-held-out/, scored and reported apart; only these are
# taken with the argument "held-out"):
# - terminal-light: an xterm in a light theme, DejaVu Sans Mono 15 px.
# - terminal-4k: a whole 3840x2160 desktop of four xterms full of 12 px text (directory
#   listings).
# - window-*, settings-*: the Qt scenes and settings panes not among the tuned ones, drawn in
#   another sans-serif family (Nimbus Sans, by fontconfig), larger (110 dpi) and in another style.
#
# The truth is the text the programs are given to show (the windows' texts, the terminal
# sessions' own output with its colours taken out), never what a recognizer read; its boxes are
# where the programs drew each line, narrowed to the line's pixels (grab_text_fixture). Needs a
# build in build/ (or LARKSPOOL_BUILD_DIR) and the packages of scripts/install-deps.sh.
#
# With the argument "real" only the screenshots of real Debian programs are taken
# (bench/data/ui-text-real/, and held out from tuning bench/data/ui-text-real-held-out/), with the
# programs they need (lxterminal, zenity, mousepad, netsurf-gtk, Noto Sans CJK), each as it is set
# up out of the box but for its font, colours and size: lxterminal light and dark with a compiler's
# errors and a Python traceback, zenity forms, lists with a selected row (in DejaVu Sans, Nimbus
# Sans and DejaVu Serif, one without its header and longer than its window), a radio list, an entry
# with its text selected, a Chinese check list and a check list of files with sizes and dates,
# mousepad with Python code, netsurf-gtk with English and Chinese pages (bench/data/real-pages:
# headings, paragraphs with links, a bordered table, a list, grey small print, a coloured bar,
# code on a dark block, English sentences, headings, list items, table cells, bold, italic and
# serif lines, names, a command and an address among Chinese text, in small and large type), a
# 10 px GTK list, and whole desktops of a terminal beside a browser
# at 1920x1080 under xcompmgr and at 3840x2160 scaled twice (GDK_SCALE=2), and of several
# programs side by side or overlapping at 1920x1080 without a compositor, in light and dark GTK
# themes (Adwaita, Adwaita:dark): windows edge to edge with their lines at the same heights,
# xterm in its own colours and size, cascaded dialogs each hiding the end of the text below it
# and a maximised browser under a question (a hidden line's visible ends are lines of their own,
# of the characters shown whole), xterms as xterm draws DejaVu Sans Mono at 10 and 12 points,
# two lxterminals at twice the scale with a listing of libraries and a table of processes,
# dark forms whose fields hardly stand out from the dialog, dark tool bars of icons beside an
# address field and above an editor with its search bar open, and a browser's bordered table beside
# a dark list whose rows lie at the table's rows' heights, in Nimbus Sans and DejaVu Sans 9, a light
# editor beside a dark terminal, a warning over an editor's short lines, four windows tiled a few
# pixels apart, and a desktop of icons (pcmanfm's) above a panel (tint2's).
# Their truth is the text the programs are given to show, one line per line they draw it on (a
# table's row is one line, its cells in order), written before any recognition; each line's box
# is found in the picture within the part of the window that shows it (grab_text_fixture
# --rows).
#
# With the argument "more" only the screenshots of the programs of capture-more-programs.sh are
# taken (file choosers, man pages, FLTK, Qt, GTK and FOX programs, Chinese editors, terminals and
# forms), into the same folders; a further argument names the one picture to take. With the
# argument "files", those of capture-file-managers.sh (file managers), likewise.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
build=${LARKSPOOL_BUILD_DIR:-$root/build}
out=$root/bench/data/ui-text
held_out=$root/bench/data/ui-text-held-out
# One capture at a time on this machine: the programs' home and pages are in one fixed place
# (capture-program-helpers.sh), which each capture makes anew. The lock is held by flock, so that
# no program left running holds it.
if [ -z "${LARKSPOOL_CAPTURE_LOCKED:-}" ]; then
    LARKSPOOL_CAPTURE_LOCKED=1 exec flock -o /tmp/larkspool-capture.lock "$root/scripts/$(basename "$0")" "$@"
fi
scripts/install-deps.sh
if [ "${1:-}" = real ] || [ "${1:-}" = more ] || [ "${1:-}" = files ]; then
    cmake --build "$build" --target grab_text_fixture >/dev/null
else
    cmake --build "$build" --target text_fixture_windows grab_text_fixture >/dev/null
fi
windows=$build/tests/text_fixture_windows
grab=$build/tests/grab_text_fixture

work=$(mktemp -d)
pids=()
stop_all() {
    local pid
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
    pids=()
}
trap 'stop_all; rm -rf "$work"' EXIT

# Waits up to 20 s for a condition (a command) to hold.
wait_for() {
    local deadline=$((SECONDS + 20))
    until "$@"; do
        [ $SECONDS -lt $deadline ] || { echo "capture: timed out waiting for: $*" >&2; cat "$work"/*.log >&2; exit 1; }
        sleep 0.1
    done
}

# A fresh X server of the given size with openbox, and fresh XDG folders for the programs.
open_display() {
    local display_file=$work/display
    rm -f "$display_file"
    exec {display_fd}>"$display_file"
    Xvfb -displayfd "$display_fd" -screen 0 "$1x24" -dpi 96 -nolisten tcp >"$work/xvfb.log" 2>&1 &
    pids+=($!)
    wait_for test -s "$display_file"
    export DISPLAY=":$(tr -d '[:space:]' <"$display_file")"
    unset WAYLAND_DISPLAY
    export XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data XDG_CACHE_HOME=$work/cache
    export XDG_RUNTIME_DIR=$work/runtime
    rm -rf "$work/config" "$work/data" "$work/cache" "$work/runtime"
    mkdir -p "$work/runtime" && chmod 700 "$work/runtime"
    openbox --config-file /etc/xdg/openbox/rc.xml >"$work/openbox.log" 2>&1 &
    pids+=($!)
    wait_for sh -c 'xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"'
}

close_display() {
    stop_all
}

# A scene of text_fixture_windows with its client area at X Y; its truth goes to FILE.
show_scene() { # SCENE FILE X Y
    "$windows" "$1" "$2" "$3" "$4" >>"$work/scenes.log" 2>&1 &
    pids+=($!)
    wait_for test -s "$2"
}

# The client rectangle of the window named NAME: "X Y W H".
client_of() {
    local id
    id=$(xdotool search --sync --onlyvisible --name "$1" | head -1)
    xwininfo -id "$id" | awk '/Absolute upper-left X/ {x=$4} /Absolute upper-left Y/ {y=$4}
        /Width:/ {w=$2} /Height:/ {h=$2} END {print x, y, w, h}'
}

# The window title openbox draws above a client X Y W H, between the window icon on the left and
# the three buttons on the right of the title bar, as a source of grab_text_fixture: appended to
# the array sources.
add_title() { # TITLE X Y W H
    sources+=(--line $(($2 + 22)) $(($3 - 18)) $(($2 + $4 - 70)) $(($3 - 2)) "$1")
}

# The window's frame with its title bar, as a screenshot of one window takes it: "X Y W H".
frame_of() { # X Y W H
    echo $(($1 - 1)) $(($2 - 21)) $(($3 + 2)) $(($4 + 26))
}

# A project folder for the terminal sessions, every file dated alike.
make_project() {
    local project=$work/larkspool
    rm -rf "$project"
    mkdir -p "$project/src" "$project/docs"
    cat >"$project/src/store.c" <<'EOF'
#include <stdio.h>

int count_rows(const char *path)
{
    int rows = 0;
    int unused;
    FILE *file = fopen(path, "r");
    // TODO: report a file that cannot be opened
    while (fgetc(file) != EOF)
        rows++;
    return rows
}
EOF
    cat >"$project/src/main.c" <<'EOF'
int count_rows(const char *path);

int main(void)
{
    // TODO: read the path from the command line
    return count_rows("history.db") > 0 ? 0 : 1;
}
EOF
    cat >"$project/config.json" <<'EOF'
{
  "name": "larkspool",
  "version": "0.2.0",
  "history": {
    "limit": 500,
    "keep_days": 30,
    "pinned_first": true
  },
  "hotkey": "Super+Shift+V",
  "languages": ["en", "zh-Hans"]
}
EOF
    printf 'entry size modified\nscreenshot.png 2.4MB 09:42\nnotes.txt 12KB 10:05\nreport.pdf 880KB 11:30\n' \
        >"$project/docs/entries.txt"
    printf 'Larkspool keeps what you copy.\n' >"$project/README.md"
    head -c 18304 /dev/zero >"$project/history.db"
    chmod 755 "$project/docs" "$project/src"
    find "$project" -exec touch -h -d '2024-11-08 09:42:00' {} +
}

# The terminal session: a prompt as bash shows it, each command as typed, its output (run with
# the colours the command shows on a terminal).
session() { # build | data
    local prompt=$'\e[1;32mdev@workstation\e[0m:\e[1;34m~/larkspool\e[0m$ '
    run() { printf '%s%s\n' "$prompt" "$1"; eval "$2" || true; }
    cd "$work/larkspool"
    export LC_ALL=C.UTF-8 TZ=UTC
    case $1 in
    build)
        run 'ls -l' 'ls -l --color=always'
        run 'gcc -Wall -c src/store.c' 'gcc -fdiagnostics-color=always -Wall -c src/store.c 2>&1'
        ;;
    data)
        run 'cat config.json' 'cat config.json'
        run 'grep -rn TODO src' 'grep -rn --color=always TODO src'
        run 'column -t docs/entries.txt' 'column -t docs/entries.txt'
        ;;
    include | doc | lib | share)
        local folder=/usr/$1
        [ "$1" = lib ] && folder=/usr/lib/x86_64-linux-gnu
        [ "$1" = doc ] && folder=/usr/share/doc
        run "ls -l $folder | head -n 64" "ls -l --color=always $folder | head -n 64 | cut -c1-140"
        ;;
    esac
    printf '%s' "$prompt"
}

# A terminal session in a dark-themed xterm at X Y, COLUMNS x ROWS characters; its truth (the
# session's own output without its colours, its last ROWS rows) goes to FILE. TERMINAL_FONT and
# TERMINAL_COLOURS (xterm's options) change its font and colours.
show_terminal() { # SESSION FILE X Y COLUMNS ROWS
    make_project
    (session "$1") 2>&1 | sed 's/\x1b\[[0-9;]*[mK]//g' | tail -n "$6" >"$2"
    # The same session, run in the terminal.
    { declare -f make_project session; echo "work=$work; make_project; session $1; sleep 600"; } \
        >"$work/session.sh"
    # shellcheck disable=SC2086
    xterm -fa "${TERMINAL_FONT:-DejaVu Sans Mono:pixelsize=12}" -geometry "$5x$6+$3+$4" \
        -title 'dev@workstation: ~/larkspool' ${TERMINAL_COLOURS:--bg #1c1e22 -fg #d4d4d4 -cr #d4d4d4} \
        -xrm 'XTerm*color1: #e06c75' -xrm 'XTerm*color2: #98c379' -xrm 'XTerm*color3: #e5c07b' \
        -xrm 'XTerm*color4: #61afef' -xrm 'XTerm*color5: #c678dd' -xrm 'XTerm*color6: #56b6c2' \
        -xrm 'XTerm*color9: #ef7b85' -xrm 'XTerm*color10: #a8d389' -xrm 'XTerm*color12: #71bfff' \
        -e bash "$work/session.sh" &
    pids+=($!)
    wait_for sh -c "xdotool search --onlyvisible --name 'dev@workstation' >/dev/null"
    sleep 1 # the session's commands run
}

# The terminal's rows as a source of grab_text_fixture, appended to the array sources; sets
# x y w h to its client rectangle.
add_terminal() { # FILE [ROW_HEIGHT] [WINDOW_ID]
    local client
    if [ -n "${3:-}" ]; then
        client=$(xwininfo -id "$3" | awk '/Absolute upper-left X/ {x=$4} /Absolute upper-left Y/ {y=$4}
            /Width:/ {w=$2} /Height:/ {h=$2} END {print x, y, w, h}')
    else
        client=$(client_of 'dev@workstation')
    fi
    # DejaVu Sans Mono at 12 px: rows of 15 pixels.
    sources+=(--terminal $client "${2:-15}" "$1")
    read -r x y w h <<<"$client"
    add_title 'dev@workstation: ~/larkspool' $x $y $w $h
}

# The last scene's window as a source of grab_text_fixture, its title included; sets x y w h to
# its client rectangle.
add_scene() { # TRUTH
    local title
    title=$(xdotool getwindowname "$(xdotool search --sync --onlyvisible --pid "${pids[-1]}" | head -1)")
    read -r x y w h <<<"$(client_of "^$title\$")"
    add_title "$title" $x $y $w $h
    sources+=(--truth "$1")
}

# A tuned single window, the window with its frame.
capture_window() { # SCENE
    open_display 1280x800
    xsetroot -solid '#2d3140'
    sources=()
    show_scene "$1" "$work/$1.tsv" 40 40
    add_scene "$work/$1.tsv"
    local name=window-$1
    [[ $1 == settings-* ]] && name=$1
    "$grab" "$out/$name" --rect $(frame_of $x $y $w $h) "${sources[@]}"
    close_display
}

mkdir -p "$out" "$held_out"

if [ "${1:-}" = real ]; then
    # shellcheck source=scripts/capture-real-programs.sh
    . scripts/capture-real-programs.sh
    exit 0
fi

if [ "${1:-}" = more ]; then
    # shellcheck source=scripts/capture-more-programs.sh
    . scripts/capture-more-programs.sh
    exit 0
fi

if [ "${1:-}" = files ]; then
    # shellcheck source=scripts/capture-file-managers.sh
    . scripts/capture-file-managers.sh
    exit 0
fi

if [ "${1:-}" = window ]; then
    capture_window "$2"
    exit 0
fi

if [ "${1:-}" != held-out ]; then

# Terminals: the window with its frame.
for name in build data; do
    open_display 1280x800
    xsetroot -solid '#2d3140'
    sources=()
    show_terminal "$name" "$work/$name.txt" 40 40 90 24
    add_terminal "$work/$name.txt"
    "$grab" "$out/terminal-$name" --rect $(frame_of $x $y $w $h) "${sources[@]}"
    close_display
done

# Single windows: the window with its frame.
for scene in workbench dark-ui paragraphs dialog preferences settings-en-1 settings-en-2 \
    settings-zh-0 settings-zh-4; do
    capture_window "$scene"
done

# Whole desktops: light and dark windows, a dialog, a terminal, pictures without text.
open_display 1920x1080
xsetroot -solid '#1f232b'
sources=()
show_scene workbench "$work/d1-workbench.tsv" 60 80
add_scene "$work/d1-workbench.tsv"
show_scene dialog "$work/d1-dialog.tsv" 1060 120
add_scene "$work/d1-dialog.tsv"
show_scene paragraphs "$work/d1-paragraphs.tsv" 1060 400
add_scene "$work/d1-paragraphs.tsv"
xclock -geometry 160x160+1500+120 &
pids+=($!)
read -r x y w h <<<"$(client_of '^xclock$')"
add_title xclock $x $y $w $h
show_terminal build "$work/d1-terminal.txt" 60 680 96 22
add_terminal "$work/d1-terminal.txt"
"$grab" "$out/desktop-dark" "${sources[@]}"
close_display

open_display 1920x1080
xsetroot -mod 6 6 -fg '#343a46' -bg '#22262e'
sources=()
show_scene dark-ui "$work/d2-dark-ui.tsv" 80 90
add_scene "$work/d2-dark-ui.tsv"
show_scene settings-en-2 "$work/d2-settings.tsv" 720 90
add_scene "$work/d2-settings.tsv"
show_scene dialog "$work/d2-dialog.tsv" 1200 720
add_scene "$work/d2-dialog.tsv"
xlogo -geometry 180x180+1620+90 &
pids+=($!)
read -r x y w h <<<"$(client_of '^xlogo$')"
add_title xlogo $x $y $w $h
"$grab" "$out/desktop-pattern" "${sources[@]}"
close_display
fi

# Held out: a light terminal in a larger font.
open_display 1280x800
xsetroot -solid '#2d3140'
sources=()
TERMINAL_FONT='DejaVu Sans Mono:pixelsize=15' TERMINAL_COLOURS='-bg #fafafa -fg #2b2b2b -cr #2b2b2b' \
    show_terminal data "$work/light.txt" 40 40 84 26
add_terminal "$work/light.txt" 18
"$grab" "$held_out/terminal-light" --rect $(frame_of $x $y $w $h) "${sources[@]}"
close_display

# Held out: a 4K desktop of four xterms full of text.
open_display 3840x2160
xsetroot -solid '#1f232b'
sources=()
slot=0
for listing in include doc lib share; do
    left=$((20 + (slot % 2) * 1910))
    top=$((40 + (slot / 2) * 1070))
    show_terminal "$listing" "$work/4k-$listing.txt" $left $top 150 66
    id=$(xdotool search --sync --onlyvisible --pid "${pids[-1]}" | head -1)
    add_terminal "$work/4k-$listing.txt" 15 "$id"
    slot=$((slot + 1))
done
"$grab" "$held_out/terminal-4k" "${sources[@]}"
close_display

# Held out: scenes and settings panes not tuned on, in another font, size and style.
fonts=$work/fonts.conf
cat >"$fonts" <<'EOF'
<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "fonts.dtd">
<fontconfig>
  <include ignore_missing="yes">/etc/fonts/fonts.conf</include>
  <alias binding="strong"><family>sans-serif</family><prefer><family>Nimbus Sans</family></prefer></alias>
  <alias binding="strong"><family>DejaVu Sans</family><prefer><family>Nimbus Sans</family></prefer></alias>
</fontconfig>
EOF
for scene in workbench dialog settings-en-0 settings-en-3 settings-en-4 settings-zh-1 settings-zh-2; do
    open_display 1280x900
    xsetroot -solid '#2d3140'
    sources=()
    FONTCONFIG_FILE=$fonts QT_FONT_DPI=110 QT_ENABLE_HIGHDPI_SCALING=0 QT_STYLE_OVERRIDE=Windows \
        show_scene "$scene" "$work/held-$scene.tsv" 40 40
    add_scene "$work/held-$scene.tsv"
    name=window-$scene
    [[ $scene == settings-* ]] && name=$scene
    "$grab" "$held_out/$name" --rect $(frame_of $x $y $w $h) "${sources[@]}"
    close_display
done
