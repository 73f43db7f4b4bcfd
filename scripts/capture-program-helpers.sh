# Sourced by capture-real-programs.sh and capture-more-programs.sh: what their screenshots of real
# Debian programs share. The functions of capture-text-screenshots.sh (open_display, wait_for,
# add_title...) are at hand.
real_out=$root/bench/data/ui-text-real
real_held_out=$root/bench/data/ui-text-real-held-out
# A fixed place for the terminal sessions' project and the pages, so that the paths the programs
# show (a traceback's, the browser's address) are the same at every capture.
fixed=/tmp/larkspool-capture
mkdir -p "$real_out" "$real_held_out"
# The home folder the programs see, with the usual folders of a desktop.
home=$fixed/ada

only=${2:-}
# Whether the picture NAME is to be taken now (all, or the one named after the set's name).
wanted() { [ -z "$only" ] || [ "$only" = "$1" ]; }

# Installs the programs photographed (besides those of install-deps.sh) that are missing.
install_programs() { # PACKAGE...
    local package missing=() sudo=""
    for package in "$@"; do
        dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
    done
    [ ${#missing[@]} -gt 0 ] || return 0
    [ "$(id -u)" -eq 0 ] || sudo=sudo
    $sudo apt-get update -q >/dev/null
    DEBIAN_FRONTEND=noninteractive $sudo apt-get -o DPkg::Lock::Timeout=600 install -y -q --no-install-recommends \
        "${missing[@]}" >/dev/null
}

# A display as open_display makes it, with a session bus, GTK settings of its own (the font and
# its size, FONT) and, when asked, xcompmgr.
real_display() { # WxH FONT [compositor]
    open_display "$1"
    eval "$(dbus-launch --sh-syntax)"
    pids+=("$DBUS_SESSION_BUS_PID")
    export NO_AT_BRIDGE=1 GSETTINGS_BACKEND=keyfile
    mkdir -p "$XDG_CONFIG_HOME/gtk-3.0"
    printf '[Settings]\ngtk-font-name=%s\n' "$2" >"$XDG_CONFIG_HOME/gtk-3.0/settings.ini"
    if [ "${3:-}" = compositor ]; then
        xcompmgr >"$work/xcompmgr.log" 2>&1 &
        pids+=($!)
    fi
}

# The id of the visible window of the last program started, once it is shown.
last_window() {
    local id=""
    wait_for sh -c "xdotool search --onlyvisible --pid ${pids[-1]} >/dev/null 2>&1"
    id=$(xdotool search --onlyvisible --pid "${pids[-1]}" | head -1)
    echo "$id"
}

# Moves the window to X Y (its client area) and prints its client rectangle "X Y W H".
place() { # ID X Y
    xdotool windowmove --sync "$1" "$2" "$3" >/dev/null 2>&1 || true
    sleep 0.5
    xwininfo -id "$1" | awk '/Absolute upper-left X/ {x=$4} /Absolute upper-left Y/ {y=$4}
        /Width:/ {w=$2} /Height:/ {h=$2} END {print x, y, w, h}'
}

# A region of the client area (given relative to it) whose lines are those of FILE, as a source
# of grab_text_fixture. RULE is the length from which straight lines are no text.
add_rows() { # DX DY W H RULE FILE
    sources+=(--rows $((x + $1)) $((y + $2)) "$3" "$4" "$5" "$6")
}

# The lines of text the programs are given, one per line, to FILE.
lines_to() { # FILE LINE...
    local file=$1
    shift
    printf '%s\n' "$@" >"$file"
}

# TEXT pasted into the focused field through the clipboard: xdotool types characters outside the
# keyboard's layout by remapping a spare key for each, and a program that reads the keymap late
# takes some of them for the one before (下午四点半 came out 午四四点半). xclip serves the text
# twice, once for the check that it owns the clipboard and once for the paste, and then ends.
clipboard_holds() { [ "$(xclip -o -selection clipboard 2>/dev/null)" = "$1" ]; }
paste_text() { # TEXT
    printf '%s' "$1" | xclip -selection clipboard -loops 2 &
    local server=$!
    wait_for clipboard_holds "$1"
    xdotool key ctrl+v
    wait "$server"
}

# zenity with the arguments, in THEME (Adwaita or Adwaita:dark), at X Y. Sets x y w h to its
# client rectangle.
show_zenity() { # THEME X Y ARGUMENT...
    local theme=$1 left=$2 top=$3 id
    shift 3
    GTK_THEME=$theme zenity "$@" >>"$work/programs.log" 2>&1 &
    pids+=($!)
    id=$(last_window)
    read -r x y w h <<<"$(place "$id" "$left" "$top")"
    xdotool windowactivate --sync "$id" >/dev/null 2>&1 || true
    sleep 0.5
}

# zenity's Cancel and OK buttons at the bottom right of its dialog at x y, w × h.
add_zenity_buttons() {
    lines_to "$work/cancel.txt" Cancel
    lines_to "$work/ok.txt" OK
    add_rows $((w - 183)) $((h - 39)) 83 28 20 "$work/cancel.txt"
    add_rows $((w - 93)) $((h - 39)) 84 28 20 "$work/ok.txt"
}

# mousepad at X Y, W x H, showing the file PATH without its status bar, and without its tool bar
# unless TOOLBAR is "toolbar", in its default monospace font or FONT. Sets x y w h to its client
# rectangle.
open_mousepad() { # PATH X Y W H [TOOLBAR] [FONT]
    local id toolbar=false
    [ "${6:-}" = toolbar ] && toolbar=true
    mkdir -p "$XDG_CONFIG_HOME/glib-2.0/settings"
    printf '[org/xfce/mousepad/preferences/window]\ntoolbar-visible=%s\nstatusbar-visible=false\nmenubar-visible=true\n' \
        "$toolbar" >"$XDG_CONFIG_HOME/glib-2.0/settings/keyfile"
    if [ -n "${7:-}" ]; then
        printf "[org/xfce/mousepad/preferences/view]\nuse-default-monospace-font=false\nfont-name='%s'\n" "$7" \
            >>"$XDG_CONFIG_HOME/glib-2.0/settings/keyfile"
    fi
    mousepad "$1" >>"$work/programs.log" 2>&1 &
    pids+=($!)
    id=$(last_window)
    xdotool windowsize --sync "$id" "$4" "$5" >/dev/null 2>&1 || true
    read -r x y w h <<<"$(place "$id" "$2" "$3")"
    sleep 1
}

# The lines of mousepad showing the file PATH as sources of grab_text_fixture: its title, menu,
# the warning it shows to root (below the tool bar where TOOLBAR is "toolbar"), and the file's
# lines.
add_mousepad_view() { # PATH [TOOLBAR]
    local below=0
    [ "${2:-}" = toolbar ] && below=38
    lines_to "$work/menu.txt" 'File Edit Search View Document Help'
    lines_to "$work/root.txt" 'Warning: you are using the root account. You may harm your system.'
    add_title "$1 - Mousepad" $x $y $w $h
    add_rows 4 2 360 22 20 "$work/menu.txt"
    add_rows 6 $((26 + below)) $((w - 12)) 20 40 "$work/root.txt"
    add_rows 2 $((50 + below)) $((w - 20)) $((h - 54 - below)) 40 "$1"
}

# The Chinese programs run in a generated zh_CN.UTF-8 locale, the others in en_US.UTF-8: both made
# where missing.
use_locales() {
    if ! locale -a | grep -qx zh_CN.utf8 || ! locale -a | grep -qx en_US.utf8; then
        sudo=""
        [ "$(id -u)" -eq 0 ] || sudo=sudo
        $sudo sed -i -E 's/^# (zh_CN.UTF-8 UTF-8|en_US.UTF-8 UTF-8)/\1/' /etc/locale.gen
        $sudo locale-gen >/dev/null
    fi
}

# Files of text in FOLDER of the home, each "NAME:SIZE:DATE" (a folder when SIZE is "dir"); the
# user folders are dated alike.
make_files() { # FOLDER NAME:SIZE:DATE...
    local folder=$home/$1 entry name size date
    shift
    for entry in "$@"; do
        IFS=: read -r name size date <<<"$entry"
        if [ "$size" = dir ]; then
            mkdir -p "$folder/$name"
        else
            head -c "$size" <(yes Larkspool) >"$folder/$name"
        fi
        touch -d "$date 10:15" "$folder/$name"
    done
    find "$home" -maxdepth 1 -mindepth 1 -exec touch -d '2024-02-01 09:00' {} +
}
