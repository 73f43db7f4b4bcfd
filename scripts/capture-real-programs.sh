# Sourced by capture-text-screenshots.sh with the argument "real": screenshots of real Debian
# programs (lxterminal, zenity, mousepad, netsurf-gtk, xterm; on a desktop, pcmanfm's icons and
# tint2's panel) and their truth, in
# bench/data/ui-text-real/ and, held out from tuning, bench/data/ui-text-real-held-out/. The
# functions of capture-text-screenshots.sh (open_display, wait_for, add_title...) and of
# capture-program-helpers.sh are at hand.
#
# Each line's box is found by grab_text_fixture --rows within the part of the window that shows
# it, given here relative to the window's client area (the programs draw alike at every run: same
# fonts, sizes and themes).
# shellcheck source=scripts/capture-program-helpers.sh
. scripts/capture-program-helpers.sh
pages=$root/bench/data/real-pages
install_programs lxterminal zenity mousepad netsurf-gtk fonts-noto-cjk dbus-x11 gnome-themes-extra xterm pcmanfm tint2

# The project of the terminal sessions, every file dated alike.
real_project() (
    rm -rf "$fixed/larkspool"
    mkdir -p "$fixed/larkspool/src"
    cd "$fixed/larkspool"
    cat >src/store.c <<'EOF'
#include <stdio.h>

int count_rows(const char *path)
{
    int rows = 0;
    int unused;
    FILE *file = fopen(path, "r");
    while (fgetc(file) != EOF)
        rows++;
    return rows
}
EOF
    cat >report.py <<'EOF'
import json


def load(path):
    with open(path) as file:
        return json.load(file)


def average(values):
    total = sum(values)
    return total / len(values)


print(average(load("sizes.json")["sizes"]))
EOF
    cat >stats.py <<'EOF'
import json

entries = json.load(open("entries.json"))
print(entries["images"].count())
EOF
    printf '{"sizes": []}\n' >sizes.json
    printf '{"images": {"kept": 31}}\n' >entries.json
    printf 'entry size modified\nscreenshot.png 2.4MB 09:42\nnotes.txt 12KB 10:05\nreport.pdf 880KB 11:30\n' \
        >entries.txt
    head -c 18304 /dev/zero >history.db
    chmod 755 src
    find . -exec touch -h -d '2024-11-08 09:42:00' {} +
)

# A terminal session: a prompt as bash shows it, each command as typed, its output as the command
# writes it to a terminal.
real_session() { # build | python | tasks | backup | stats | libraries | processes
    local prompt=$'\e[1;32mdev@workstation\e[0m:\e[1;34m~/larkspool\e[0m$ '
    run() { printf '%s%s\n' "$prompt" "$1"; eval "$2" || true; }
    cd "$fixed/larkspool"
    export LC_ALL=C.UTF-8 TZ=UTC
    case $1 in
    build)
        run 'ls -l' 'ls -l --color=always'
        run 'gcc -Wall -c src/store.c' 'gcc -fdiagnostics-color=always -Wall -c src/store.c 2>&1'
        ;;
    python)
        run 'cat sizes.json' 'cat sizes.json'
        run 'python3 report.py' 'python3 report.py 2>&1'
        run 'grep -n def report.py' 'grep -n --color=always def report.py'
        ;;
    tasks)
        printf '%s\n' 'write the release notes' 'fix the tray icon at 2x' 'ship 0.3.1 to testers' >todo.txt
        run 'cat todo.txt' 'cat todo.txt'
        run 'wc -l todo.txt src/store.c' 'wc -l todo.txt src/store.c'
        run 'sort todo.txt | head -n 2' 'sort todo.txt | head -n 2'
        run 'grep -c rows src/store.c' 'grep -c rows src/store.c'
        run 'echo $((64 * 1024)) bytes free' 'echo $((64 * 1024)) bytes free'
        ;;
    backup)
        printf '%s\n' '09:40 backup of /home finished on both disks, next run at 21:40 tonight' \
            '09:52 sync of 1,284 entries to the laptop finished without errors' >backup.log
        run 'tail -n 2 backup.log' 'tail -n 2 backup.log'
        run 'date -u -d @1765792800' 'date -u -d @1765792800'
        run 'seq -s " " 2 2 20' 'seq -s " " 2 2 20'
        run 'head -n 4 report.py' 'head -n 4 report.py'
        ;;
    stats)
        run 'column -t entries.txt' 'column -t entries.txt'
        run 'python3 stats.py' 'python3 stats.py 2>&1'
        ;;
    libraries)
        mkdir -p lib
        for file in 496:Mcrt1.o 1632:Scrt1.o 1768:crt1.o 1072:crti.o 648:crtn.o 2520:gcrt1.o \
            2232:grcrt1.o 215000:ld-linux-x86-64.so.2 84448:libEGL.so.1.1.0 \
            542880:libGL.so.1.7.0 43160:libGLESv1_CM.so.1.2.0 14640:libBrokenLocale.so.1; do
            truncate -s "${file%%:*}" "lib/${file#*:}"
        done
        ln -sf libEGL.so.1.1.0 lib/libEGL.so.1
        ln -sf libGL.so.1.7.0 lib/libGL.so.1
        ln -sf libGLESv1_CM.so.1.2.0 lib/libGLESv1_CM.so.1
        touch -h -d '2026-04-27 09:12 UTC' lib/* lib
        printf '%s\n' 'Filesystem Size Used Avail Use% Mounted' 'devtmpfs 12G 0 12G 0% /dev' \
            'tmpfs 24G 0 24G 0% /dev/shm' '/dev/vda 252G 24G 73G 25% /' \
            'tmpfs 4.0G 1.2M 4.0G 1% /run' >disks.txt
        run 'ls -l lib' "ls -l --color=always --time-style='+%b %e %Y' lib"
        run 'column -t disks.txt' 'column -t disks.txt'
        ;;
    processes)
        printf '%s\n' 'USER PID %CPU %MEM VSZ RSS TTY STAT START TIME COMMAND' \
            'root 1 0.8 0.0 72076 12444 ? Ss Dec15 8:44 /sbin/init' \
            'root 2 0.0 0.0 0 0 ? S Dec15 0:00 [kthreadd]' \
            'root 3 0.0 0.0 0 0 ? S Dec15 0:00 [pool_workqueue_release]' \
            'root 5 0.0 0.0 0 0 ? I< Dec15 0:00 [kworker/R-sync_wq]' \
            'root 13 0.0 0.0 0 0 ? I< Dec15 0:00 [kworker/R-mm_percpu_wq]' \
            'root 14 0.0 0.0 0 0 ? S Dec15 0:01 [ksoftirqd/0]' \
            'root 15 0.2 0.0 0 0 ? I Dec15 2:11 [rcu_preempt]' \
            'root 16 0.0 0.0 0 0 ? S Dec15 0:00 [rcu_exp_par_gp_kthread_worker/0]' \
            'root 18 0.0 0.0 0 0 ? S Dec15 0:00 [migration/0]' \
            'root 21 0.0 0.0 0 0 ? S Dec15 0:00 [cpuhp/0]' \
            'root 26 0.0 0.0 0 0 ? I< Dec15 0:00 [kworker/1:0H-events_highpri]' \
            'root 57 0.0 0.0 0 0 ? S Dec15 0:00 [kdevtmpfs]' \
            'dev 1204 1.3 0.4 412044 70312 pts/0 Sl+ 09:31 0:12 larkspool' \
            'dev 1262 0.0 0.0 9020 3584 pts/1 Ss 09:40 0:00 bash' | column -t >processes.txt
        run 'cat processes.txt' 'cat processes.txt'
        ;;
    esac
    printf '%s' "$prompt"
}

# lxterminal at X Y running a SESSION, COLUMNS x ROWS, in THEME (light or dark); its truth (the
# session's output without its colours, its last ROWS rows) goes to FILE, and its rows become a
# source of grab_text_fixture with its title. Sets x y w h to its client rectangle.
add_lxterminal() { # SESSION FILE X Y COLUMNS ROWS THEME [SCALE]
    local scale=${8:-1} colours id
    real_project
    (real_session "$1") 2>&1 | sed 's/\x1b\[[0-9;]*[mK]//g' | tail -n "$6" >"$2"
    rm -f "$work/session-$1.done"
    { declare -f real_project real_session; echo "fixed=$fixed; real_project; real_session $1; touch $work/session-$1.done; sleep 600"; } \
        >"$work/session-$1.sh"
    colours='bgcolor=#ffffff\nfgcolor=#2e3436'
    [ "$7" = dark ] && colours='bgcolor=#1e1e1e\nfgcolor=#d3d7cf'
    mkdir -p "$XDG_CONFIG_HOME/lxterminal"
    printf "[general]\nfontname=DejaVu Sans Mono 10\n$colours\nhidescrollbar=true\nhidemenubar=true\ncursorblinks=false\n" \
        >"$XDG_CONFIG_HOME/lxterminal/lxterminal.conf"
    GDK_SCALE=$scale lxterminal --no-remote -t 'dev@workstation: ~/larkspool' --geometry="$5x$6" \
        -e "bash $work/session-$1.sh" >>"$work/programs.log" 2>&1 &
    pids+=($!)
    id=$(last_window)
    read -r x y w h <<<"$(place "$id" "$3" "$4")"
    wait_for test -e "$work/session-$1.done"
    sleep 0.5 # the terminal draws the last output
    # Rows of 17 pixels (DejaVu Sans Mono at 10 points), a pixel below the client area's top.
    sources+=(--terminal $((x - 2 + scale)) $((y - 2 + scale)) $((w + 4 - 2 * scale)) "$h" $((17 * scale)) "$2")
    add_title 'dev@workstation: ~/larkspool' $x $y $w $h
}

# netsurf-gtk at X Y, W x H, at SCALE, showing PAGE (of bench/data/real-pages); its title, its
# address and the page's lines (PAGE.txt) become sources of grab_text_fixture, the page's in
# regions of their own: lines FIRST to LAST lie between the heights TOP and BOTTOM of the client
# area, with their rule length. Sets x y w h to its client rectangle.
add_netsurf() { # PAGE TITLE X Y W H SCALE [FIRST LAST TOP BOTTOM RULE]...
    local page=$1 title=$2 scale=$7 id part=0
    mkdir -p "$fixed/pages" "$XDG_CONFIG_HOME/netsurf"
    cp "$pages/$page.html" "$fixed/pages/"
    # Small print as the page asks for it (netsurf's own minimum is 8.5 points).
    printf 'font_min_size:50\n' >"$XDG_CONFIG_HOME/netsurf/Choices"
    GDK_SCALE=$scale netsurf-gtk "file://$fixed/pages/$page.html" >>"$work/programs.log" 2>&1 &
    pids+=($!)
    id=$(last_window)
    xdotool windowsize --sync "$id" "$5" "$6" >/dev/null 2>&1 || true
    read -r x y w h <<<"$(place "$id" "$3" "$4")"
    wait_for sh -c "xdotool getwindowname $id | grep -q '^$title - NetSurf\$'"
    sleep 1
    add_title "$title - NetSurf" $x $y $w $h
    # The address, in its field right of the three buttons.
    lines_to "$work/$page-address.txt" "file://$fixed/pages/$page.html"
    add_rows $((160 * scale)) $((8 * scale)) $((w - 380 * scale)) $((26 * scale)) $((40 * scale)) \
        "$work/$page-address.txt"
    shift 7
    while [ $# -ge 5 ]; do
        part=$((part + 1))
        sed -n "$1,$2p" "$pages/$page.txt" >"$work/$page-$part.txt"
        add_rows $((4 * scale)) "$3" $((w - 24 * scale)) $(($4 - $3)) "$5" "$work/$page-$part.txt"
        shift 5
    done
}

# mousepad at X Y, W x H, showing FILE (of bench/data/real-pages) without its status bar, and
# without its tool bar unless TOOLBAR is "toolbar". Sets x y w h to its client rectangle.
show_mousepad() { # FILE X Y W H [TOOLBAR]
    mkdir -p "$fixed/pages"
    cp "$pages/$1" "$fixed/pages/"
    open_mousepad "$fixed/pages/$1" "${@:2}"
}

# The lines of mousepad showing FILE (of bench/data/real-pages) as sources of grab_text_fixture.
add_mousepad_lines() { # FILE
    add_mousepad_view "$fixed/pages/$1"
}

# xterm at X Y, COLUMNS x ROWS, in DejaVu Sans Mono at SIZE points, FOREGROUND on BACKGROUND,
# titled TITLE, showing FILE (of bench/data/real-pages) without a cursor. Sets x y w h to its
# client rectangle.
show_xterm() { # FILE TITLE X Y COLUMNS ROWS SIZE FOREGROUND BACKGROUND
    local id
    mkdir -p "$fixed/pages"
    cp "$pages/$1" "$fixed/pages/"
    xterm -fa 'DejaVu Sans Mono' -fs "$7" -fg "$8" -bg "$9" -geometry "$5x$6" -T "$2" \
        -e sh -c "printf '\\033[?25l'; cat $fixed/pages/$1; exec sleep 600" >>"$work/programs.log" 2>&1 &
    pids+=($!)
    id=$(last_window)
    read -r x y w h <<<"$(place "$id" "$3" "$4")"
    sleep 0.5
    add_title "$2" $x $y $w $h
}

# A page alone in the browser on a 1280x800 desktop, grabbed down to the top of its status bar
# as NAME; the arguments after NAME are add_netsurf's.
shoot_page() { # NAME PAGE TITLE X Y W H SCALE [FIRST LAST TOP BOTTOM RULE]...
    local name=$1
    shift
    real_display 1280x800 'DejaVu Sans 10'
    xsetroot -solid '#2d3140'
    sources=()
    add_netsurf "$@"
    "$grab" "$real_out/$name" --rect $(frame_of $x $y $w $((h - 30))) "${sources[@]}"
    close_display
}

only=${2:-}
# Whether the picture NAME is to be taken now (all, or the one named after "real").
wanted() { [ -z "$only" ] || [ "$only" = "$1" ]; }

if wanted terminal-light; then
    real_display 1280x800 'DejaVu Sans 10'
    xsetroot -solid '#2d3140'
    sources=()
    add_lxterminal python "$work/python.txt" 40 60 92 26 light
    "$grab" "$real_out/terminal-light" --rect $(frame_of $x $y $w $h) "${sources[@]}"
    close_display
fi

if wanted terminal-dark; then
    real_display 1280x800 'DejaVu Sans 10'
    xsetroot -solid '#2d3140'
    sources=()
    add_lxterminal build "$work/build.txt" 40 60 92 24 dark
    "$grab" "$real_out/terminal-dark" --rect $(frame_of $x $y $w $h) "${sources[@]}"
    close_display
fi

wanted browser-en && shoot_page browser-en release-notes 'Release notes' 40 60 960 640 1 1 12 42 600 26

wanted browser-zh && shoot_page browser-zh release-notes-zh '发布说明' 40 60 960 680 1 1 1 42 118 200 \
    2 11 118 640 26

wanted browser-small && shoot_page browser-small status 'Sync status' 40 60 900 420 1 1 8 42 380 200

if wanted zenity-form; then
    real_display 1280x800 'DejaVu Sans 10'
    xsetroot -solid '#2d3140'
    sources=()
    show_zenity Adwaita 60 80 --forms --title='New account' --text='Where should we send the receipt?' \
        --add-entry='Full name' --add-entry='Email address' --add-entry='Company' --add-entry='Coupon code' \
        --width=520
    lines_to "$work/form-heading.txt" 'Where should we send the receipt?'
    lines_to "$work/form-labels.txt" 'Full name' 'Email address' 'Company' 'Coupon code'
    lines_to "$work/form-values.txt" 'Ada Lovelace' 'ada@example.org' 'Analytical Engines Ltd'
    lines_to "$work/cancel.txt" Cancel
    lines_to "$work/ok.txt" OK
    add_title 'New account' $x $y $w $h
    add_rows 4 7 300 20 20 "$work/form-heading.txt"
    add_rows 4 40 114 160 20 "$work/form-labels.txt"
    add_rows 126 41 160 146 20 "$work/form-values.txt"
    add_rows 339 203 82 28 20 "$work/cancel.txt"
    add_rows 429 203 82 28 20 "$work/ok.txt"
    xdotool type --delay 20 'Ada Lovelace'
    xdotool key Tab
    xdotool type --delay 20 'ada@example.org'
    xdotool key Tab
    xdotool type --delay 20 'Analytical Engines Ltd'
    sleep 0.5
    "$grab" "$real_out/zenity-form" --rect $(frame_of $x $y $w $h) "${sources[@]}"
    close_display
fi

if wanted zenity-list-dark; then
    real_display 1280x800 'DejaVu Sans 10'
    xsetroot -solid '#2d3140'
    sources=()
    show_zenity Adwaita:dark 60 80 --list --title='Recent folders' --text='Pick a folder to open' \
        --column=Name --column=Folder --column=Items --width=460 --height=330 \
        Scripts '~/bin' 12 Pictures '~/Pictures' 248 Reports '~/Documents/reports' 31 \
        Downloads '~/Downloads' 1093 Music '~/Music/playlists' 57
    xdotool key Down Down Down
    lines_to "$work/list-text.txt" 'Pick a folder to open'
    lines_to "$work/list-rows.txt" 'Name Folder Items' 'Scripts ~/bin 12' 'Pictures ~/Pictures 248' \
        'Reports ~/Documents/reports 31' 'Downloads ~/Downloads 1093' 'Music ~/Music/playlists 57'
    add_title 'Recent folders' $x $y $w $h
    add_rows 4 10 $((w - 10)) 22 18 "$work/list-text.txt"
    add_rows 14 37 432 243 18 "$work/list-rows.txt"
    add_zenity_buttons
    sleep 0.5
    "$grab" "$real_out/zenity-list-dark" --rect $(frame_of $x $y $w $h) "${sources[@]}"
    close_display
fi

if wanted zenity-checklist-zh; then
    real_display 1280x800 'WenQuanYi Micro Hei 10'
    xsetroot -solid '#2d3140'
    sources=()
    show_zenity Adwaita 60 80 --list --checklist --title='选择要同步的文件夹' --text='勾选的文件夹会自动备份' \
        --column='同步' --column='文件夹' --column='说明' --width=480 --height=320 \
        TRUE 文档 '工作文件和报告' FALSE 图片 '手机上传的照片' TRUE 下载 '浏览器下载的内容' \
        FALSE 音乐 '播放列表和专辑' TRUE 桌面 '桌面上的快捷方式'
    lines_to "$work/check-text.txt" '勾选的文件夹会自动备份'
    lines_to "$work/check-header.txt" '同步 文件夹 说明'
    lines_to "$work/check-rows.txt" '文档 工作文件和报告' '图片 手机上传的照片' '下载 浏览器下载的内容' \
        '音乐 播放列表和专辑' '桌面 桌面上的快捷方式'
    lines_to "$work/cancel.txt" Cancel
    lines_to "$work/ok.txt" OK
    add_title '选择要同步的文件夹' $x $y $w $h
    add_rows 4 10 $((w - 10)) 22 18 "$work/check-text.txt"
    add_rows 14 37 452 22 18 "$work/check-header.txt"
    add_rows 51 61 415 114 18 "$work/check-rows.txt"
    add_rows 299 281 82 30 20 "$work/cancel.txt"
    add_rows 389 281 83 30 20 "$work/ok.txt"
    "$grab" "$real_out/zenity-checklist-zh" --rect $(frame_of $x $y $w $h) "${sources[@]}"
    close_display
fi

if wanted list-small; then
    real_display 1280x800 'DejaVu Sans 7.5'
    xsetroot -solid '#2d3140'
    sources=()
    show_zenity Adwaita 60 80 --list --title='Clipboard entries' --text='Entries kept in the last hour' \
        --column=Kind --column=Preview --column=Copied --width=420 --height=300 \
        Text 'Meeting moved to 3 pm' '09:41' Link 'https://example.org/docs/setup' '09:38' \
        Image 'screenshot-0912.png' '09:35' Text 'git push origin main' '09:31' \
        File '~/Documents/invoice-118.pdf' '09:22' Text 'Thanks, see you tomorrow!' '09:17'
    xdotool key Down Down
    lines_to "$work/small-text.txt" 'Entries kept in the last hour'
    lines_to "$work/small-rows.txt" 'Kind Preview Copied' 'Text Meeting moved to 3 pm 09:41' \
        'Link https://example.org/docs/setup 09:38' 'Image screenshot-0912.png 09:35' \
        'Text git push origin main 09:31' 'File ~/Documents/invoice-118.pdf 09:22' \
        'Text Thanks, see you tomorrow! 09:17'
    lines_to "$work/cancel.txt" Cancel
    lines_to "$work/ok.txt" OK
    add_title 'Clipboard entries' $x $y $w $h
    add_rows 4 10 $((w - 10)) 20 14 "$work/small-text.txt"
    add_rows 14 32 392 143 14 "$work/small-rows.txt"
    add_rows 240 261 81 30 20 "$work/cancel.txt"
    add_rows 329 261 83 30 20 "$work/ok.txt"
    sleep 0.5
    "$grab" "$real_out/list-small" --rect $(frame_of $x $y $w $h) "${sources[@]}"
    close_display
fi

if wanted editor-python; then
    real_display 1280x800 'DejaVu Sans 10'
    xsetroot -solid '#2d3140'
    sources=()
    show_mousepad rgb.py 60 80 720 460
    add_mousepad_lines rgb.py
    "$grab" "$real_out/editor-python" --rect $(frame_of $x $y $w $h) "${sources[@]}"
    close_display
fi

if wanted desktop-1080; then
    real_display 1920x1080 'DejaVu Sans 10' compositor
    xsetroot -solid '#1f232b'
    sources=()
    add_lxterminal build "$work/desktop-build.txt" 40 80 92 30 dark
    # The browser reaches below the screen: its status bar, which tells how long the page took,
    # is not on it.
    add_netsurf release-notes 'Release notes' 840 80 1040 1100 1 1 12 42 640 26
    "$grab" "$real_out/desktop-1080" "${sources[@]}"
    close_display
fi

if wanted desktop-4k; then
    real_display 3840x2160 'DejaVu Sans 10'
    xsetroot -solid '#1f232b'
    sources=()
    add_lxterminal python "$work/desktop-python.txt" 60 100 92 30 light 2
    add_netsurf release-notes 'Release notes' 1700 100 2000 2200 2 1 12 84 1240 52
    "$grab" "$real_out/desktop-4k" "${sources[@]}"
    close_display
fi

if wanted zenity-list-tickets; then
    real_display 1280x800 'DejaVu Sans 10'
    xsetroot -solid '#2d3140'
    sources=()
    show_zenity Adwaita 60 80 --list --title='Open tickets' --text='Choose a ticket to assign' \
        --column=Ticket --column=Summary --column=Owner --column=Due --width=560 --height=340 \
        4102 'Tray icon blurry at 2x' Mira 'Mon 14' 4117 'Paste fails in terminals' Jonas 'Tue 15' \
        4121 'Search misses pinned items' Aiko 'Wed 16' 4130 'Export history to CSV' Omar 'Thu 17' \
        4133 'Crash on an empty history' Lena 'Fri 18'
    xdotool key Down Down
    lines_to "$work/tickets-text.txt" 'Choose a ticket to assign'
    lines_to "$work/tickets-rows.txt" 'Ticket Summary Owner Due' '4102 Tray icon blurry at 2x Mira Mon 14' \
        '4117 Paste fails in terminals Jonas Tue 15' '4121 Search misses pinned items Aiko Wed 16' \
        '4130 Export history to CSV Omar Thu 17' '4133 Crash on an empty history Lena Fri 18'
    add_title 'Open tickets' $x $y $w $h
    add_rows 4 10 $((w - 10)) 22 18 "$work/tickets-text.txt"
    add_rows 14 37 $((w - 28)) 243 18 "$work/tickets-rows.txt"
    add_zenity_buttons
    sleep 0.5
    "$grab" "$real_out/zenity-list-tickets" --rect $(frame_of $x $y $w $h) "${sources[@]}"
    close_display
fi

if wanted zenity-radiolist-light; then
    real_display 1280x800 'DejaVu Sans 10'
    xsetroot -solid '#2d3140'
    sources=()
    show_zenity Adwaita 60 80 --list --radiolist --title='Export format' \
        --text='How should the history be saved?' --column=Pick --column=Format --column=Size \
        --column=Notes --width=520 --height=300 \
        FALSE 'Plain text (.txt)' '1.2 MB' 'Text entries only' TRUE 'JSON (.json)' '3.8 MB' \
        'Everything, with times' FALSE 'CSV (.csv)' '1.9 MB' 'One row per entry' \
        FALSE 'Archive (.zip)' '41 MB' 'Pictures included'
    xdotool key Down
    lines_to "$work/export-text.txt" 'How should the history be saved?'
    lines_to "$work/export-header.txt" 'Pick Format Size Notes'
    lines_to "$work/export-rows.txt" 'Plain text (.txt) 1.2 MB Text entries only' \
        'JSON (.json) 3.8 MB Everything, with times' 'CSV (.csv) 1.9 MB One row per entry' \
        'Archive (.zip) 41 MB Pictures included'
    add_title 'Export format' $x $y $w $h
    add_rows 4 10 $((w - 10)) 22 18 "$work/export-text.txt"
    add_rows 14 37 $((w - 28)) 22 18 "$work/export-header.txt"
    add_rows 51 61 $((w - 65)) 100 18 "$work/export-rows.txt"
    add_zenity_buttons
    sleep 0.5
    "$grab" "$real_out/zenity-radiolist-light" --rect $(frame_of $x $y $w $h) "${sources[@]}"
    close_display
fi

wanted browser-guide-zh && shoot_page browser-guide-zh guide-zh '开发者入门' 40 60 960 640 1 1 12 42 600 26

# A plain desktop (no compositor) of four programs, each on top of a part of the browser that
# holds no text: a terminal, an editor and a question.
if wanted desktop-1080-overlap; then
    real_display 1920x1080 'DejaVu Sans 10'
    xsetroot -solid '#3b4252'
    sources=()
    add_netsurf shortcuts 'Keyboard shortcuts' 700 40 1180 1100 1 1 8 42 400 26
    add_lxterminal tasks "$work/desktop-tasks.txt" 40 480 100 28 light
    show_mousepad sync.ini 1020 470 760 330
    add_mousepad_lines sync.ini
    show_zenity Adwaita 1100 870 --question --title='Unsaved draft' \
        --text='Discard the unsaved draft of the weekly report?' --width=420
    lines_to "$work/question.txt" 'Discard the unsaved draft of the weekly report?'
    lines_to "$work/no.txt" No
    lines_to "$work/yes.txt" Yes
    add_title 'Unsaved draft' $x $y $w $h
    add_rows 100 6 $((w - 110)) 30 18 "$work/question.txt"
    add_rows 326 81 78 30 20 "$work/no.txt"
    add_rows 415 81 78 30 20 "$work/yes.txt"
    "$grab" "$real_out/desktop-1080-overlap" "${sources[@]}"
    close_display
fi

if wanted browser-faq-zh; then
    real_display 1280x800 'DejaVu Sans 10'
    xsetroot -solid '#2d3140'
    sources=()
    add_netsurf faq-zh '常见问题' 40 60 900 560 1 1 9 42 333 26
    # The note within its box of another colour, and the link below it.
    sed -n 10p "$pages/faq-zh.txt" >"$work/faq-note.txt"
    sed -n 11p "$pages/faq-zh.txt" >"$work/faq-link.txt"
    add_rows 16 339 840 22 26 "$work/faq-note.txt"
    add_rows 4 366 $((w - 24)) 54 26 "$work/faq-link.txt"
    "$grab" "$real_out/browser-faq-zh" --rect $(frame_of $x $y $w $((h - 30))) "${sources[@]}"
    close_display
fi

# A plain desktop (no compositor): a light terminal with long rows and an editor right beside it,
# both white, a light list with a selected row and an entry dialog whose text is selected.
if wanted desktop-1080-side; then
    real_display 1920x1080 'DejaVu Sans 10'
    xsetroot -solid '#5e6a75'
    sources=()
    add_lxterminal backup "$work/desktop-backup.txt" 30 60 74 18 light
    show_mousepad plan.md $((x + w + 4)) 60 620 300
    add_mousepad_lines plan.md
    show_zenity Adwaita 1060 420 --entry --title='New folder' --text='Name of the new folder' \
        --entry-text='Invoices 2026' --width=380
    lines_to "$work/entry-text.txt" 'Name of the new folder'
    lines_to "$work/entry-value.txt" 'Invoices 2026'
    add_title 'New folder' $x $y $w $h
    add_rows 4 6 $((w - 10)) 24 18 "$work/entry-text.txt"
    add_rows 18 34 200 28 18 "$work/entry-value.txt"
    add_zenity_buttons
    show_zenity Adwaita 300 500 --list --title='Paired devices' --text='Choose where to send the file' \
        --column=Device --column=Kind --column=Battery --width=440 --height=300 \
        'Pixel 7' Phone '82%' 'ThinkPad X1' Laptop '64%' 'Kobo Libra' Reader '91%' \
        'Galaxy Tab S8' Tablet '37%'
    xdotool key Down Down
    lines_to "$work/devices-text.txt" 'Choose where to send the file'
    lines_to "$work/devices-rows.txt" 'Device Kind Battery' 'Pixel 7 Phone 82%' 'ThinkPad X1 Laptop 64%' \
        'Kobo Libra Reader 91%' 'Galaxy Tab S8 Tablet 37%'
    add_title 'Paired devices' $x $y $w $h
    add_rows 4 10 $((w - 10)) 22 18 "$work/devices-text.txt"
    add_rows 14 37 $((w - 28)) 200 18 "$work/devices-rows.txt"
    add_zenity_buttons
    "$grab" "$real_out/desktop-1080-side" "${sources[@]}"
    close_display
fi

# A plain desktop (no compositor): a dark xterm with its own font and an editor right against it,
# their lines at the same heights with a single border between them, and below a dark page in
# the browser with an information dialog over its right part, their lines at the same heights.
if wanted desktop-1080-abut; then
    real_display 1920x1080 'DejaVu Sans 10'
    xsetroot -solid '#434c5e'
    sources=()
    show_xterm journal.log 'dev@kestrel: journal' 16 40 78 12 9 '#d0d4d8' '#15191d'
    add_rows 0 0 "$w" "$h" 30 "$pages/journal.log"
    show_mousepad meeting.txt $((x + w + 2)) 40 560 300
    add_mousepad_lines meeting.txt
    # The browser reaches below the screen: its status bar, which tells how long the page took,
    # is not on it. The dialog hides its right part, 70 pixels right of the page's longest line.
    add_netsurf mirrors 'Mirror status' 16 420 760 700 1
    add_rows 4 42 $((576 - x - 5)) 258 26 "$pages/mirrors.txt"
    show_zenity Adwaita 576 506 --info --title='Sync finished' --no-wrap \
        --text='The history of this laptop now matches the one on the desktop.'
    lines_to "$work/info.txt" 'The history of this laptop now matches the one on the desktop.'
    add_title 'Sync finished' $x $y $w $h
    add_rows 60 0 $((w - 64)) $((h - 50)) 18 "$work/info.txt"
    lines_to "$work/ok.txt" OK
    add_rows $((w - 93)) $((h - 39)) 84 28 20 "$work/ok.txt"
    "$grab" "$real_out/desktop-1080-abut" "${sources[@]}"
    close_display
fi

# A plain desktop (no compositor): the browser maximised on a page of long lines, a dark question
# on top of it hiding the middle of three of them. What is left of a hidden line on either side of
# the question is a line of its own, of the characters shown whole.
if wanted desktop-1080-max; then
    real_display 1920x1080 'DejaVu Sans 10'
    xsetroot -solid '#20242a'
    sources=()
    add_netsurf handbook 'Team handbook' 0 21 1920 1059 1 1 5 42 245 40 10 11 390 1000 40
    read -r page_x page_y page_w <<<"$x $y $w"
    # The heading beside the question's bottom edge.
    sed -n 9p "$pages/handbook.txt" >"$work/handbook-heading.txt"
    add_rows 4 340 500 49 40 "$work/handbook-heading.txt"
    show_zenity Adwaita:dark 640 285 --question --title='Close all tabs?' --no-wrap \
        --text='You are about to close 14 tabs. Close them all?'
    add_title 'Close all tabs?' $x $y $w $h
    lines_to "$work/question.txt" 'You are about to close 14 tabs. Close them all?'
    lines_to "$work/no.txt" No
    lines_to "$work/yes.txt" Yes
    add_rows 60 0 $((w - 64)) 40 18 "$work/question.txt"
    add_rows $((w - 183)) $((h - 39)) 83 28 20 "$work/no.txt"
    add_rows $((w - 93)) $((h - 39)) 84 28 20 "$work/yes.txt"
    # The three hidden lines, 31 pixels apart from the question's top: each end of each a line
    # (and block) of its own, read in the page's order.
    hidden_left=('Meetings never start before half past nine and never run over fifty minut'
        'If you work from another time zone, write your hours in the shared calen'
        'Holidays go into the same calendar at least two weeks ahead, except for')
    hidden_right=('next room or make a cup of tea.' 'atch them every Sunday night.' 'd about on the morning itself.')
    for i in 0 1 2; do
        lines_to "$work/hidden-left-$i.txt" "${hidden_left[$i]}"
        lines_to "$work/hidden-right-$i.txt" "${hidden_right[$i]}"
        sources+=(--rows $((page_x + 4)) $((y - 21 + 31 * i)) $((x - 1 - page_x - 4)) 31 40 "$work/hidden-left-$i.txt")
        sources+=(--rows $((x + w + 1)) $((y - 21 + 31 * i)) $((page_x + page_w - 24 - x - w - 1)) 31 40 \
            "$work/hidden-right-$i.txt")
    done
    "$grab" "$real_out/desktop-1080-max" "${sources[@]}"
    close_display
fi

# A plain desktop (no compositor): dialogs cascaded, light and dark, each hiding the end of the
# one below, beside a light xterm and a dark list a few pixels from it.
if wanted desktop-1080-cascade; then
    real_display 1920x1080 'DejaVu Sans 10'
    xsetroot -solid '#6b5b4e'
    sources=()
    show_zenity Adwaita 60 80 --info --title='Backup done' --no-wrap \
        --text='The nightly backup of 2,318 entries finished at 02:14 without errors.'
    read -r info_x info_y <<<"$x $y"
    show_zenity Adwaita:dark 440 96 --question --title='Remove old entries?' --no-wrap \
        --text='Entries older than 90 days take 412 MB. Remove them now?'
    read -r question_x question_y question_w question_h <<<"$x $y $w $h"
    show_zenity Adwaita 820 112 --entry --title='Rename device' --text='New name for this device' \
        --entry-text='kestrel-laptop' --width=360
    # What each dialog shows left of the one above it (whose frame starts at 440 and 820): its
    # title, the characters of its text shown whole and the question's first button.
    lines_to "$work/info.txt" 'The nightly backup of 2,318 entries finished at'
    lines_to "$work/question.txt" 'Entries older than 90 days take 412 MB. Remov'
    lines_to "$work/no.txt" No
    sources+=(--line $((info_x + 22)) $((info_y - 18)) 439 $((info_y - 2)) 'Backup done')
    sources+=(--rows $((info_x + 60)) "$info_y" $((439 - info_x - 60)) 40 18 "$work/info.txt")
    sources+=(--line $((question_x + 22)) $((question_y - 18)) 819 $((question_y - 2)) 'Remove old entries?')
    sources+=(--rows $((question_x + 60)) "$question_y" $((819 - question_x - 60)) 40 18 "$work/question.txt")
    sources+=(--rows $((question_x + question_w - 183)) $((question_y + question_h - 39)) \
        $((819 - question_x - question_w + 183)) 28 20 "$work/no.txt")
    lines_to "$work/rename-text.txt" 'New name for this device'
    lines_to "$work/rename-value.txt" 'kestrel-laptop'
    add_title 'Rename device' $x $y $w $h
    add_rows 4 6 $((w - 10)) 24 18 "$work/rename-text.txt"
    add_rows 18 34 200 28 18 "$work/rename-value.txt"
    add_zenity_buttons
    show_xterm meeting.txt 'dev@kestrel: notes' 60 600 44 10 11 '#1a1a1a' '#fdf6e3'
    add_rows 0 0 "$w" "$h" 30 "$pages/meeting.txt"
    show_zenity Adwaita:dark $((x + w + 6)) 560 --list --title='Recent pastes' --text='Pasted today' \
        --column=Time --column=Into --column=Text --width=520 --height=300 \
        '09:12' Terminal 'ssh dev@10.0.0.7' '09:40' Mousepad 'Next review: 22 Dec' \
        '10:05' NetSurf 'https://example.org/lag' '10:31' Terminal 'git log --oneline'
    xdotool key Down Down
    lines_to "$work/pastes-text.txt" 'Pasted today'
    lines_to "$work/pastes-rows.txt" 'Time Into Text' '09:12 Terminal ssh dev@10.0.0.7' \
        '09:40 Mousepad Next review: 22 Dec' '10:05 NetSurf https://example.org/lag' \
        '10:31 Terminal git log --oneline'
    add_title 'Recent pastes' $x $y $w $h
    add_rows 4 10 $((w - 10)) 22 18 "$work/pastes-text.txt"
    add_rows 14 37 $((w - 28)) 200 18 "$work/pastes-rows.txt"
    add_zenity_buttons
    sleep 0.5
    "$grab" "$real_out/desktop-1080-cascade" "${sources[@]}"
    close_display
fi

# Two xterms of DejaVu Sans Mono, as xterm draws it at 10 points (dark) and at 12 points (light, its
# own colours): disks and the kernel's log, a ping and the addresses of the network.
if wanted terminal-xterm; then
    real_display 1280x800 'DejaVu Sans 10'
    xsetroot -solid '#39404a'
    sources=()
    show_xterm storage.log 'dev@osprey: ~' 24 40 82 15 10 '#dcdfe4' '#1b1f24'
    add_rows 0 0 "$w" "$h" 30 "$pages/storage.log"
    show_xterm ping.log 'dev@osprey: ~/src' 560 350 60 12 12 black white
    add_rows 0 0 "$w" "$h" 30 "$pages/ping.log"
    "$grab" "$real_out/terminal-xterm" "${sources[@]}"
    close_display
fi

# A Chinese page in small type with English in many forms: a grey caption, a heading, a list
# item, a label's value, bold, italic, code, table cells and a link.
# The line of code has a bar at its left, shorter than the letters' rule length elsewhere.
wanted browser-troubleshoot-zh && shoot_page browser-troubleshoot-zh troubleshoot-zh '故障排除' \
    40 60 820 620 1 1 10 42 303 26 11 11 303 333 20 12 16 333 590 26

# A Chinese page in large type, English beside it as a paragraph, a heading, a list item, table
# cells, a line of code on a dark block, a serif quote and grey small print.
wanted browser-sync-zh && shoot_page browser-sync-zh sync-zh '同步与备份' 40 50 980 720 1 1 16 42 690 26

# A light check list of four columns (sizes, dates, paths), its selected row the last one.
if wanted zenity-checklist-files; then
    real_display 1280x800 'DejaVu Sans 10'
    xsetroot -solid '#2d3140'
    sources=()
    show_zenity Adwaita 60 80 --list --checklist --title='Clean up downloads' \
        --text='Select the files to move to the trash' --column=Remove --column=File --column=Size \
        --column=Modified --width=540 --height=330 \
        TRUE 'setup-2.4.1.tar.gz' '18.6 MB' '2026-11-30' FALSE 'notes (copy).txt' '4 KB' '2026-12-02' \
        TRUE 'IMG_2041.jpg' '3.1 MB' '2026-12-09' FALSE 'report-final-v2.pdf' '926 KB' '2026-12-11' \
        TRUE '~/Downloads/old/' '1.2 GB' '2026-10-15'
    xdotool key Down Down Down Down
    lines_to "$work/files-text.txt" 'Select the files to move to the trash'
    lines_to "$work/files-header.txt" 'Remove File Size Modified'
    lines_to "$work/files-rows.txt" 'setup-2.4.1.tar.gz 18.6 MB 2026-11-30' 'notes (copy).txt 4 KB 2026-12-02' \
        'IMG_2041.jpg 3.1 MB 2026-12-09' 'report-final-v2.pdf 926 KB 2026-12-11' \
        '~/Downloads/old/ 1.2 GB 2026-10-15'
    add_title 'Clean up downloads' $x $y $w $h
    add_rows 4 10 $((w - 10)) 22 18 "$work/files-text.txt"
    add_rows 14 37 $((w - 28)) 22 18 "$work/files-header.txt"
    add_rows 80 61 $((w - 94)) 124 18 "$work/files-rows.txt"
    add_zenity_buttons
    sleep 0.5
    "$grab" "$real_out/zenity-checklist-files" --rect $(frame_of $x $y $w $h) "${sources[@]}"
    close_display
fi

# A Chinese page of key caps in English and Chinese sentences, letter-spaced capital labels and
# a heading (their letters apart by thin spaces: netsurf draws no CSS letter-spacing), and pale
# grey text: a date, hints and a footer.
wanted browser-keys-zh && shoot_page browser-keys-zh keys-zh '快捷键与提示' 40 60 860 620 1 1 14 42 560 26

# A plain desktop (no compositor) in another GTK font: a dark form whose labels lie a few pixels
# left of their fields (their borders hardly darker than the dialog), a light form, a dark
# question with buttons of its own, a dark entry whose text is selected, and an editor.
if wanted desktop-1080-forms; then
    real_display 1920x1080 'Nimbus Sans 10'
    xsetroot -solid '#4c566a'
    sources=()
    show_mousepad packing.txt 980 60 700 300
    add_mousepad_lines packing.txt
    show_zenity Adwaita:dark 60 60 --forms --title='Delivery details' --text='Where should the parcel go?' \
        --add-entry='Recipient' --add-entry='Street and number' --add-entry='Postcode' \
        --add-entry='Phone number' --add-entry='Delivery notes' --width=500
    xdotool type --delay 20 'Ines Carvalho'
    xdotool key Tab
    xdotool type --delay 20 'Rua das Flores 28'
    xdotool key Tab
    xdotool type --delay 20 '1200-195 Lisboa'
    xdotool key Tab
    xdotool type --delay 20 '+351 912 345 678'
    xdotool key Tab
    xdotool type --delay 20 'Ring twice'
    lines_to "$work/delivery-heading.txt" 'Where should the parcel go?'
    lines_to "$work/delivery-labels.txt" 'Recipient' 'Street and number' 'Postcode' 'Phone number' \
        'Delivery notes'
    lines_to "$work/delivery-values.txt" 'Ines Carvalho' 'Rua das Flores 28' '1200-195 Lisboa' \
        '+351 912 345 678' 'Ring twice'
    add_title 'Delivery details' $x $y $w $h
    add_rows 4 0 300 22 18 "$work/delivery-heading.txt"
    add_rows 14 34 120 190 18 "$work/delivery-labels.txt"
    add_rows 141 34 160 190 18 "$work/delivery-values.txt"
    add_zenity_buttons
    show_zenity Adwaita 60 520 --forms --title='Invite a colleague' --text='Who else should see the board?' \
        --add-entry='Email address' --add-entry='Role' --width=440
    xdotool type --delay 20 'lena.fischer@example.org'
    xdotool key Tab
    xdotool type --delay 20 'Reviewer'
    lines_to "$work/invite-heading.txt" 'Who else should see the board?'
    lines_to "$work/invite-labels.txt" 'Email address' 'Role'
    lines_to "$work/invite-values.txt" 'lena.fischer@example.org' 'Reviewer'
    add_title 'Invite a colleague' $x $y $w $h
    add_rows 4 0 300 22 18 "$work/invite-heading.txt"
    add_rows 14 34 96 80 18 "$work/invite-labels.txt"
    add_rows 116 34 160 80 18 "$work/invite-values.txt"
    add_zenity_buttons
    show_zenity Adwaita:dark 980 520 --question --title='File already exists' --ok-label='Replace' \
        --cancel-label='Keep both' --no-wrap --text='A file named budget-2027.ods is already in Documents.'
    lines_to "$work/exists.txt" 'A file named budget-2027.ods is already in Documents.'
    lines_to "$work/keep.txt" 'Keep both'
    lines_to "$work/replace.txt" Replace
    add_title 'File already exists' $x $y $w $h
    add_rows 60 0 $((w - 64)) 40 18 "$work/exists.txt"
    add_rows 200 $((h - 39)) 95 28 20 "$work/keep.txt"
    add_rows 298 $((h - 39)) 100 28 20 "$work/replace.txt"
    show_zenity Adwaita:dark 980 760 --entry --title='Rename tag' --text='New name for the tag' \
        --entry-text='receipts-2026' --width=360
    lines_to "$work/tag-text.txt" 'New name for the tag'
    lines_to "$work/tag-value.txt" 'receipts-2026'
    add_title 'Rename tag' $x $y $w $h
    add_rows 4 6 $((w - 10)) 24 18 "$work/tag-text.txt"
    add_rows 18 34 200 28 18 "$work/tag-value.txt"
    add_zenity_buttons
    sleep 0.5
    "$grab" "$real_out/desktop-1080-forms" "${sources[@]}"
    close_display
fi

# A plain desktop (no compositor) in a smaller GTK font: a page with a bordered table in the
# browser and, right of it, a dark list whose rows lie at the heights of the table's rows, and a
# light question below.
if wanted desktop-1080-orders; then
    real_display 1920x1080 'DejaVu Sans 9'
    xsetroot -solid '#2e3440'
    sources=()
    # The browser reaches below the screen: its status bar, which tells how long the page took,
    # is not on it.
    add_netsurf orders 'Open orders' 30 50 760 1100 1 1 8 42 370 26
    show_zenity Adwaita:dark 820 150 --list --title='Couriers' --text='Pick the courier for A-2302' \
        --column=Courier --column=Pickup --column=Price --width=440 --height=300 \
        'Rapid Parcel' '14:00' '9.80' 'CityCycle' '15:30' '6.50' 'Northline Freight' 'tomorrow' '21.00' \
        'Post Office' '17:00' '5.20'
    xdotool key Down Down
    lines_to "$work/couriers-text.txt" 'Pick the courier for A-2302'
    lines_to "$work/couriers-rows.txt" 'Courier Pickup Price' 'Rapid Parcel 14:00 9.80' 'CityCycle 15:30 6.50' \
        'Northline Freight tomorrow 21.00' 'Post Office 17:00 5.20'
    add_title 'Couriers' $x $y $w $h
    add_rows 4 10 $((w - 10)) 22 18 "$work/couriers-text.txt"
    add_rows 14 37 $((w - 28)) 200 18 "$work/couriers-rows.txt"
    add_zenity_buttons
    show_zenity Adwaita 820 600 --question --title='Print labels?' --no-wrap \
        --text='Print the shipping labels for the four orders now?'
    lines_to "$work/labels-question.txt" 'Print the shipping labels for the four orders now?'
    lines_to "$work/no.txt" No
    lines_to "$work/yes.txt" Yes
    add_title 'Print labels?' $x $y $w $h
    add_rows 60 0 $((w - 64)) 40 18 "$work/labels-question.txt"
    add_rows $((w - 183)) $((h - 39)) 83 28 20 "$work/no.txt"
    add_rows $((w - 93)) $((h - 39)) 84 28 20 "$work/yes.txt"
    sleep 0.5
    "$grab" "$real_out/desktop-1080-orders" "${sources[@]}"
    close_display
fi

# A light list in Nimbus Sans under a text of two lines: short column names, host names,
# addresses, percentages and times, its selected row the first one.
if wanted zenity-list-servers; then
    real_display 1280x800 'Nimbus Sans 10'
    xsetroot -solid '#2d3140'
    sources=()
    show_zenity Adwaita 60 80 --list --title='Build farm' \
        --text=$'Servers of the build farm, checked every minute.\nPick one to open a shell on it.' \
        --column='#' --column=Host --column=Address --column=Load --column=Checked --width=560 --height=340 \
        1 'build-01.lan' '192.168.4.11' '37%' '09:41' 2 'build-02.lan' '192.168.4.12' '88%' '09:41' \
        3 'arm-runner.lan' '192.168.4.27' '5%' '09:40' 4 'cache.example.net' '10.0.0.3' '61%' '09:38' \
        5 'win-tests.lan' '192.168.4.40' '100%' '09:12'
    xdotool key Down Up
    lines_to "$work/servers-text.txt" 'Servers of the build farm, checked every minute.' \
        'Pick one to open a shell on it.'
    lines_to "$work/servers-rows.txt" '# Host Address Load Checked' '1 build-01.lan 192.168.4.11 37% 09:41' \
        '2 build-02.lan 192.168.4.12 88% 09:41' '3 arm-runner.lan 192.168.4.27 5% 09:40' \
        '4 cache.example.net 10.0.0.3 61% 09:38' '5 win-tests.lan 192.168.4.40 100% 09:12'
    add_title 'Build farm' $x $y $w $h
    add_rows 4 10 $((w - 10)) 34 18 "$work/servers-text.txt"
    add_rows 14 55 $((w - 28)) 200 18 "$work/servers-rows.txt"
    add_zenity_buttons
    sleep 0.5
    "$grab" "$real_out/zenity-list-servers" --rect $(frame_of $x $y $w $h) "${sources[@]}"
    close_display
fi

# A light list in DejaVu Serif without its header, two columns of names and e-mail addresses,
# longer than its window (a scroll bar beside it), its selected row in the middle.
if wanted zenity-list-contacts; then
    real_display 1280x800 'DejaVu Serif 10'
    xsetroot -solid '#2d3140'
    sources=()
    # Scroll bars shown at all times, as with the overlay scroll bars turned off.
    GTK_OVERLAY_SCROLLING=0 show_zenity Adwaita 60 80 --list --hide-header --title='Share link' \
        --text='Who should get the link?' --column=Name --column=Address --width=440 --height=290 \
        'Ada Byron' 'ada.byron@example.org' 'Grace Hopper' 'grace@navy.example.mil' \
        'Linus Berg' 'l.berg@kernel-mail.net' 'Mei Tanaka' 'mei_tanaka@example.jp' \
        'Omar Haddad' 'omar+lists@haddad.dev' 'Sofia Rossi' 'sofia.rossi@studio-rossi.it' \
        'Tom O'"'"'Neill' 'tom.oneill@example.ie' 'Yusuf Demir' 'ydemir@example.com.tr' \
        'Zoe Clark' 'zoe@clark.example' 'Hana Novak' 'hana.novak@example.cz'
    xdotool key Down Down Down
    lines_to "$work/contacts-text.txt" 'Who should get the link?'
    lines_to "$work/contacts-rows.txt" 'Ada Byron ada.byron@example.org' 'Grace Hopper grace@navy.example.mil' \
        'Linus Berg l.berg@kernel-mail.net' 'Mei Tanaka mei_tanaka@example.jp' \
        'Omar Haddad omar+lists@haddad.dev' 'Sofia Rossi sofia.rossi@studio-rossi.it' \
        "Tom O'Neill tom.oneill@example.ie" 'Yusuf Demir ydemir@example.com.tr' 'Zoe Clark zoe@clark.example'
    add_title 'Share link' $x $y $w $h
    add_rows 4 10 $((w - 10)) 22 18 "$work/contacts-text.txt"
    add_rows 14 37 $((w - 50)) 200 18 "$work/contacts-rows.txt"
    add_zenity_buttons
    sleep 0.5
    "$grab" "$real_out/zenity-list-contacts" --rect $(frame_of $x $y $w $h) "${sources[@]}"
    close_display
fi

# A Chinese page with its English in DejaVu Serif: a breadcrumb, a date and footers in small pale
# grey (#999 to #ccc, 11 to 13 px), acronyms in capitals, a file name with its version, an English
# note in a grey box and an English sentence.
wanted browser-downloads-zh && shoot_page browser-downloads-zh downloads-zh '下载与版本' \
    40 60 820 560 1 1 11 42 500 26

# A Chinese help page as the system's fonts draw it (13 px): a header bar, a breadcrumb, short bold
# headings of two characters alone on their lines, a numbered list, a lone word at 15 px, a tip in
# a tinted box with a bar on its left and the links to the previous and next pages.
wanted browser-contents-zh && shoot_page browser-contents-zh contents-zh '剪贴板历史' \
    40 60 960 680 1 1 13 42 620 26

# A short Chinese help page in larger print than the browser's own (16 px, headings of 21 and
# 26 px) in the system's fonts, its questions ending in a full-width question mark, and an English
# sentence.
wanted browser-quickstart-zh && shoot_page browser-quickstart-zh quickstart-zh '快速入门' \
    40 60 960 680 1 1 7 42 620 26

# A Chinese help page as the system's fonts draw it (13 px) with keys alone on their lines, each
# in its key cap (netsurf's bold monospace in a thin grey box) above what it does, a command and
# its output in a grey block and a date.
wanted browser-keycaps-zh && shoot_page browser-keycaps-zh keycaps-zh '键盘快捷键' \
    40 60 960 680 1 1 15 42 600 26

# A Chinese help page whose small print is pale grey (#aaa to #ccc, 11 to 14 px) as help pages
# draw it: a breadcrumb, the date of the last edit, captions in both languages, the hint of a
# search field in its frame and on a grey band, times and footers, below the browser's greyed
# back and forward buttons.
wanted browser-pinned-zh && shoot_page browser-pinned-zh pinned-zh '固定条目' \
    40 60 820 600 1 1 13 42 540 26

# A Chinese page whose status lines are pale grey on grey of hardly another shade, as help pages,
# disabled settings and status lines draw them (#aaa to #ccc, 10 to 13 px, on bands of #ddd to
# #eee and on blue and yellow tints), some beside a greyed icon, and the values of two disabled
# fields (#bbb on the fields' #ddd).
# Its pale lines stand out from their bands by less than the truth's usual level.
if wanted browser-paused-zh; then
    real_display 1280x800 'DejaVu Sans 10'
    xsetroot -solid '#2d3140'
    sources=()
    add_netsurf paused-zh '同步已暂停' 40 60 820 620 1
    sources+=(--contrast 24)
    add_rows 15 42 $((w - 50)) 538 26 "$pages/paused-zh.txt"
    "$grab" "$real_out/browser-paused-zh" --rect $(frame_of $x $y $w $((h - 30))) "${sources[@]}"
    close_display
fi

# A Chinese help page at twice the scale (GDK_SCALE=2) in the system's fonts, with bold headings
# of 40 to 60 px: characters whose thick strokes close in small counters (册, 题), are boxed in
# by their own frame (目, 图, 固, 国) or are narrow (the 占 of 贴), an English heading and two
# lines of body text.
if wanted browser-headings-2x-zh; then
    real_display 2560x1600 'DejaVu Sans 10'
    xsetroot -solid '#2d3140'
    sources=()
    add_netsurf headings-zh '用户手册' 40 60 1920 1000 2 1 1 108 190 82 2 2 192 238 46 \
        3 3 240 310 70 4 4 315 377 62 5 5 380 428 48 6 6 430 515 85 7 7 518 590 72 \
        8 8 594 678 84 9 9 683 755 72 10 10 758 833 75 11 11 838 925 87
    "$grab" "$real_out/browser-headings-2x-zh" --rect $(frame_of $x $y $w $((h - 60))) "${sources[@]}"
    close_display
fi

# A dark desktop (Adwaita:dark, no compositor): the browser's tool bar, whose back, forward and
# reload buttons and the sign before the address are icons of the text's own light grey on a bar
# of hardly another shade than the address field, and an editor with its tool bar of coloured
# icons and its search bar open (a close button, an entry, arrow buttons and check boxes).
if wanted desktop-1080-dark-toolbars; then
    real_display 1920x1080 'DejaVu Sans 10'
    xsetroot -solid '#2d3140'
    sources=()
    # The browser reaches below the screen: its status bar, which tells how long the page took,
    # is not on it.
    GTK_THEME=Adwaita:dark add_netsurf shortcuts 'Keyboard shortcuts' 40 60 900 1100 1 1 8 42 400 26
    GTK_THEME=Adwaita:dark show_mousepad packing.txt 1000 60 720 360 toolbar
    xdotool key ctrl+f
    xdotool type --delay 20 'courier'
    # The focus moves on to the arrow button: no caret blinks in the entry.
    xdotool key Tab
    sleep 0.5
    lines_to "$work/menu.txt" 'File Edit Search View Document Help'
    lines_to "$work/root.txt" 'Warning: you are using the root account. You may harm your system.'
    lines_to "$work/search.txt" courier
    lines_to "$work/search-options.txt" 'Match case'
    lines_to "$work/search-found.txt" 'Regular expression 1 occurrence'
    add_title "$fixed/pages/packing.txt - Mousepad" $x $y $w $h
    add_rows 4 2 360 22 20 "$work/menu.txt"
    add_rows 6 64 $((w - 12)) 20 40 "$work/root.txt"
    add_rows 2 88 $((w - 20)) $((h - 150)) 40 "$pages/packing.txt"
    add_rows 46 $((h - 40)) 150 30 40 "$work/search.txt"
    add_rows 300 $((h - 40)) 100 30 40 "$work/search-options.txt"
    add_rows 400 $((h - 40)) 300 30 40 "$work/search-found.txt"
    "$grab" "$real_out/desktop-1080-dark-toolbars" "${sources[@]}"
    close_display
fi

# A Chinese help page whose English footers, dates and notes are very pale (#b8b8b8 to #dadada on
# white, 9 to 12 px) in DejaVu Sans and Serif, Nimbus Sans, a condensed face and italics, some of
# short letters alone ("was saved as a new source"), a path with its slashes and a list with its
# commas.
# Its pale lines stand out from the page by less than the truth's usual level.
if wanted browser-footers-zh; then
    real_display 1280x800 'DejaVu Sans 10'
    xsetroot -solid '#2d3140'
    sources=(--contrast 24)
    add_netsurf footers-zh '帮助' \
        40 60 820 480 1 1 1 45 80 35 2 2 80 106 26 3 3 106 130 24 4 4 130 152 22 5 5 152 174 22 \
        6 6 174 197 23 7 7 197 220 23 8 8 220 242 22 9 9 242 265 23 10 10 265 288 23 \
        11 11 288 310 22 12 12 310 332 22 13 13 332 354 22 14 14 354 375 21 15 15 375 396 21 \
        16 16 396 420 24
    "$grab" "$real_out/browser-footers-zh" --rect $(frame_of $x $y $w $((h - 30))) "${sources[@]}"
    close_display
fi

# A Chinese device page whose status lines, each in English and in Chinese, are pale grey on grey
# bands of hardly another shade (#aaa to #ccc on #ddd to #eee, 10 to 14 px): counts and dates of
# wide digits far apart, Chinese of thin strokes, and the values of three disabled fields.
# Its pale lines stand out from their bands by less than the truth's usual level.
if wanted browser-device-zh; then
    real_display 1280x800 'DejaVu Sans 10'
    xsetroot -solid '#2d3140'
    sources=()
    add_netsurf device-zh '设备设置' 40 30 820 740 1
    sources+=(--contrast 24)
    add_rows 15 42 $((w - 50)) 640 26 "$pages/device-zh.txt"
    "$grab" "$real_out/browser-device-zh" --rect $(frame_of $x $y $w $((h - 30))) "${sources[@]}"
    close_display
fi

# Two terminals at twice the scale: a listing of libraries, whose lone ones and zeros the engine
# reads as 1l, © or (0, and a table of processes, whose zeros alone in their columns it reads as
# (0 and 0?.
if wanted terminal-4k-listings; then
    real_display 3840x2160 'DejaVu Sans 10'
    xsetroot -solid '#1f232b'
    sources=()
    add_lxterminal libraries "$work/listings-libraries.txt" 40 60 100 30 light 2
    add_lxterminal processes "$work/listings-processes.txt" 1820 60 118 30 dark 2
    "$grab" "$real_out/terminal-4k-listings" "${sources[@]}"
    close_display
fi

# A plain desktop (no compositor) of two themes side by side: a light editor with its tool bar, a
# dark xterm in a larger font whose rows lie at other heights than the editor's lines, and below
# the editor a light check list of updates.
if wanted desktop-1080-contrast; then
    real_display 1920x1080 'DejaVu Sans 10'
    xsetroot -solid '#4c566a'
    sources=()
    show_mousepad release.txt 40 60 820 440 toolbar
    add_mousepad_view "$fixed/pages/release.txt" toolbar
    show_xterm deploy.log 'ops@heron: ~/deploy' $((x + w + 40)) 60 70 22 11 '#e6e6e6' '#1c1f26'
    add_rows 0 0 "$w" "$h" 30 "$pages/deploy.log"
    show_zenity Adwaita 40 600 --list --checklist --title='Pending updates' \
        --text='Updates ready to install' --column=Install --column=Package --column=Version \
        --column=Size --width=520 --height=300 TRUE firefox-esr 115.6.0 '68 MB' FALSE libreoffice \
        7.4.7 '212 MB' TRUE openssl 3.0.11 '2.3 MB' FALSE vim 9.0.1378 '1.6 MB'
    xdotool key Down
    lines_to "$work/updates-text.txt" 'Updates ready to install'
    lines_to "$work/updates-header.txt" 'Install Package Version Size'
    lines_to "$work/updates-rows.txt" 'firefox-esr 115.6.0 68 MB' 'libreoffice 7.4.7 212 MB' \
        'openssl 3.0.11 2.3 MB' 'vim 9.0.1378 1.6 MB'
    add_title 'Pending updates' $x $y $w $h
    add_rows 4 10 $((w - 10)) 22 18 "$work/updates-text.txt"
    add_rows 14 37 $((w - 28)) 22 18 "$work/updates-header.txt"
    add_rows 51 61 $((w - 65)) 100 18 "$work/updates-rows.txt"
    add_zenity_buttons
    sleep 0.5
    "$grab" "$real_out/desktop-1080-contrast" "${sources[@]}"
    close_display
fi

# A plain desktop (no compositor): a light warning over the right half of a dark editor of short
# lines, its text at the heights of the editor's lines beside it, and a light page in the browser
# right of them.
if wanted desktop-1080-dialog; then
    real_display 1920x1080 'DejaVu Sans 10'
    xsetroot -solid '#3f4a3c'
    sources=()
    GTK_THEME=Adwaita:dark show_mousepad week.txt 60 60 900 520
    read -r editor_x editor_y editor_w editor_h <<<"$x $y $w $h"
    show_zenity Adwaita 560 250 --warning --title='Unsaved changes' --no-wrap \
        --text='week.txt has changes that are not saved yet.'
    lines_to "$work/menu.txt" 'File Edit Search View Document Help'
    lines_to "$work/root.txt" 'Warning: you are using the root account. You may harm your system.'
    sources+=(--line $((editor_x + 22)) $((editor_y - 18)) $((editor_x + editor_w - 70)) $((editor_y - 2)) \
        "$fixed/pages/week.txt - Mousepad")
    sources+=(--rows $((editor_x + 4)) $((editor_y + 2)) 360 22 20 "$work/menu.txt")
    sources+=(--rows $((editor_x + 6)) $((editor_y + 26)) $((editor_w - 12)) 20 40 "$work/root.txt")
    sources+=(--rows $((editor_x + 2)) $((editor_y + 50)) $((x - 1 - editor_x - 8)) $((editor_h - 54)) 40 \
        "$pages/week.txt")
    lines_to "$work/warning.txt" 'week.txt has changes that are not saved yet.'
    lines_to "$work/ok.txt" OK
    add_title 'Unsaved changes' $x $y $w $h
    add_rows 60 0 $((w - 64)) $((h - 50)) 18 "$work/warning.txt"
    add_rows $((w - 93)) $((h - 39)) 84 28 20 "$work/ok.txt"
    # The browser reaches below the screen: its status bar is not on it.
    add_netsurf garden 'Allotment notes' 1010 60 880 1100 1 1 11 42 480 26
    sleep 0.5
    "$grab" "$real_out/desktop-1080-dialog" "${sources[@]}"
    close_display
fi

# A plain desktop (no compositor) tiled in four, a few pixels between the windows: a light xterm
# in a large font, a page of small print in the browser, an editor of a script with its tool bar
# and a dark list with its selected row.
if wanted desktop-1080-tiles; then
    real_display 1920x1080 'DejaVu Sans 10'
    xsetroot -solid '#2b303b'
    sources=()
    show_xterm uptime.log 'root@tern: /srv' 1 21 78 16 12 '#202020' '#f4f1ea'
    add_rows 0 0 "$w" "$h" 30 "$pages/uptime.log"
    read -r left_right top_bottom <<<"$((x + w + 1)) $((y + h + 5))"
    add_netsurf timetable 'Bus 42 timetable' $((left_right + 7)) 21 $((1919 - left_right - 7)) 500 1 \
        1 8 42 300 26
    show_mousepad backup.sh 1 $((top_bottom + 27)) $((left_right - 2)) $((1080 - top_bottom - 60)) toolbar
    add_mousepad_view "$fixed/pages/backup.sh" toolbar
    show_zenity Adwaita:dark $((left_right + 7)) $((top_bottom + 27)) --list --title='Recent files' \
        --text='Open again' --column=Name --column=Folder --column=Opened --width=$((1919 - left_right - 7)) \
        --height=$((1080 - top_bottom - 60)) 'backup.sh' '~/bin' 'today 09:12' 'week.txt' '~/notes' \
        'yesterday' 'garden.html' '~/www' '14 Dec' 'invoice-118.pdf' '~/Documents' '11 Dec'
    xdotool key Down Down
    lines_to "$work/recent-text.txt" 'Open again'
    lines_to "$work/recent-rows.txt" 'Name Folder Opened' 'backup.sh ~/bin today 09:12' \
        'week.txt ~/notes yesterday' 'garden.html ~/www 14 Dec' 'invoice-118.pdf ~/Documents 11 Dec'
    add_title 'Recent files' $x $y $w $h
    add_rows 4 10 $((w - 10)) 22 18 "$work/recent-text.txt"
    add_rows 14 37 $((w - 28)) 200 18 "$work/recent-rows.txt"
    add_zenity_buttons
    sleep 0.5
    "$grab" "$real_out/desktop-1080-tiles" "${sources[@]}"
    close_display
fi

# A plain desktop (no compositor) of icons and a panel: pcmanfm's desktop of files and folders,
# each name under its icon in white with a shadow, tint2's panel at the bottom (a button per
# window, its icon before its title, and a clock), a dark terminal and a page in the browser.
if wanted desktop-1080-icons; then
    real_display 1920x1080 'DejaVu Sans 10'
    sources=()
    desk=$fixed/desk
    rm -rf "$desk"
    mkdir -p "$desk/Desktop/Invoices" "$desk/Desktop/Photos" "$XDG_CONFIG_HOME/pcmanfm/default" \
        "$XDG_CONFIG_HOME/tint2"
    for file in budget.ods notes.txt report.pdf; do
        head -c 2048 <(yes Larkspool) >"$desk/Desktop/$file"
    done
    printf '[*]\nwallpaper_mode=color\ndesktop_bg=#35586b\ndesktop_fg=#ffffff\ndesktop_shadow=#000000\n%s\n' \
        'desktop_font=DejaVu Sans 10' 'show_wm_menu=0' 'sort=name;ascending;' 'show_documents=0' \
        'show_trash=0' 'show_mounts=0' >"$XDG_CONFIG_HOME/pcmanfm/default/desktop-items-0.conf"
    HOME=$desk pcmanfm --desktop >>"$work/programs.log" 2>&1 &
    pids+=($!)
    wait_for sh -c "xdotool search --class pcmanfm >/dev/null 2>&1"
    cat >"$XDG_CONFIG_HOME/tint2/tint2rc" <<'TINT2'
rounded = 0
border_width = 0
background_color = #202428 100
border_color = #202428 100
rounded = 0
border_width = 1
background_color = #3a4048 100
border_color = #5a6068 100
panel_items = TC
panel_size = 100% 30
panel_margin = 0 0
panel_padding = 4 2 4
panel_background_id = 1
panel_position = bottom center horizontal
panel_layer = top
taskbar_mode = single_desktop
taskbar_padding = 0 0 4
taskbar_background_id = 0
taskbar_active_background_id = 0
task_text = 1
task_icon = 1
task_centered = 0
task_maximum_size = 260 26
task_padding = 4 2 4
task_font = DejaVu Sans 9
task_font_color = #e8e8e8 100
task_active_font_color = #ffffff 100
task_background_id = 2
task_active_background_id = 2
time1_format = Wed 16 Dec 10:42
time1_font = DejaVu Sans 10
clock_font_color = #ffffff 100
clock_padding = 8 0
clock_background_id = 0
TINT2
    tint2 -c "$XDG_CONFIG_HOME/tint2/tint2rc" >>"$work/programs.log" 2>&1 &
    pids+=($!)
    sleep 1
    # The names under the icons, a column of cells 100 pixels high, and the panel's buttons
    # right of their icons and its clock.
    names=(Invoices Photos budget.ods notes.txt report.pdf)
    for i in "${!names[@]}"; do
        lines_to "$work/icon-$i.txt" "${names[$i]}"
        sources+=(--rows 0 $((58 + 100 * i)) 130 20 40 "$work/icon-$i.txt")
    done
    show_xterm journal.log 'dev@kestrel: journal' 260 80 78 12 10 '#d0d4d8' '#15191d'
    add_rows 0 0 "$w" "$h" 30 "$pages/journal.log"
    # The browser reaches below the panel: its status bar, which tells how long the page took,
    # is not on the screen.
    add_netsurf mirrors 'Mirror status' 1000 300 760 800 1
    add_rows 4 42 $((w - 24)) 180 26 "$pages/mirrors.txt"
    lines_to "$work/task-terminal.txt" 'dev@kestrel: journal'
    lines_to "$work/task-browser.txt" 'Mirror status - NetSurf'
    lines_to "$work/clock.txt" 'Wed 16 Dec 10:42'
    sources+=(--rows 30 1055 228 18 40 "$work/task-terminal.txt")
    sources+=(--rows 292 1055 232 18 40 "$work/task-browser.txt")
    sources+=(--rows 1780 1053 138 22 40 "$work/clock.txt")
    sleep 1
    "$grab" "$real_out/desktop-1080-icons" "${sources[@]}"
    close_display
fi

# A plain desktop (no compositor) grabbed down to two light windows side by side, a few pixels
# of the desktop between them: an editor of medium lines and, taller, a page in the browser whose
# lines lie at other heights, its status bar below the picture.
if wanted desktop-1080-pair; then
    real_display 1920x1080 'DejaVu Sans 10'
    xsetroot -solid '#5b6770'
    sources=()
    show_mousepad trip.txt 40 60 560 360
    add_mousepad_lines trip.txt
    read -r left top <<<"$((x - 1)) $((y - 21))"
    add_netsurf library 'Library account' $((x + w + 8)) 60 720 700 1 1 9 42 420 26
    "$grab" "$real_out/desktop-1080-pair" --rect "$left" "$top" $((x + w + 1 - left)) 520 "${sources[@]}"
    close_display
fi

# A plain desktop (no compositor) grabbed down to three windows edge to edge, each frame against
# the next: a dark terminal, a light editor and a light page in the browser, their lines at
# heights of their own.
if wanted desktop-1080-row; then
    real_display 1920x1080 'DejaVu Sans 10'
    xsetroot -solid '#41474f'
    sources=()
    add_lxterminal python "$work/row-python.txt" 1 60 92 22 dark
    read -r left top <<<"$((x - 1)) $((y - 21))"
    bottom=$((y + h + 5))
    show_mousepad groceries.txt $((x + w + 2)) 60 360 $h
    add_mousepad_lines groceries.txt
    add_netsurf library 'Library account' $((x + w + 2)) 60 700 700 1 1 9 42 420 26
    "$grab" "$real_out/desktop-1080-row" --rect "$left" "$top" $((x + w + 1 - left)) $((bottom - top)) \
        "${sources[@]}"
    close_display
fi

# Held out from tuning.
if wanted terminal-dark-stats; then
    real_display 1280x800 'DejaVu Sans 10'
    xsetroot -solid '#2d3140'
    sources=()
    add_lxterminal stats "$work/stats.txt" 40 60 92 20 dark
    "$grab" "$real_held_out/terminal-dark-stats" --rect $(frame_of $x $y $w $h) "${sources[@]}"
    close_display
fi

if wanted zenity-list-light; then
    real_display 1280x800 'DejaVu Sans 10'
    xsetroot -solid '#2d3140'
    sources=()
    show_zenity Adwaita 60 80 --list --title='Choose a printer' --text='Printers on this network' \
        --column=Printer --column=Location --column=Jobs --width=460 --height=330 \
        'Office laser' 'Floor 3, room 312' 0 'Colour inkjet' 'Reception' 2 'Label writer' 'Mail room' 14 \
        'Plotter A0' 'Studio' 1 'Archive copier' 'Basement' 0
    xdotool key Down Down
    lines_to "$work/list-text.txt" 'Printers on this network'
    lines_to "$work/list-rows.txt" 'Printer Location Jobs' 'Office laser Floor 3, room 312 0' \
        'Colour inkjet Reception 2' 'Label writer Mail room 14' 'Plotter A0 Studio 1' 'Archive copier Basement 0'
    lines_to "$work/cancel.txt" Cancel
    lines_to "$work/ok.txt" OK
    add_title 'Choose a printer' $x $y $w $h
    add_rows 4 10 $((w - 10)) 22 18 "$work/list-text.txt"
    add_rows 14 37 432 243 18 "$work/list-rows.txt"
    add_rows 277 291 83 28 20 "$work/cancel.txt"
    add_rows 367 291 84 28 20 "$work/ok.txt"
    sleep 0.5
    "$grab" "$real_held_out/zenity-list-light" --rect $(frame_of $x $y $w $h) "${sources[@]}"
    close_display
fi

if wanted browser-help-zh; then
    real_display 1280x800 'DejaVu Sans 10'
    xsetroot -solid '#2d3140'
    sources=()
    add_netsurf help-zh '使用帮助' 40 60 960 680 1 1 1 42 118 200 2 11 118 640 26
    "$grab" "$real_held_out/browser-help-zh" --rect $(frame_of $x $y $w $((h - 30))) "${sources[@]}"
    close_display
fi

if wanted desktop-1080-plain; then
    real_display 1920x1080 'DejaVu Sans 10'
    xsetroot -solid '#303446'
    sources=()
    show_mousepad notes.txt 60 80 760 420
    add_mousepad_lines notes.txt
    show_zenity Adwaita:dark 1000 200 --forms --title='Book a room' --text='Which room do you need?' \
        --add-entry='Room' --add-entry='Day' --add-entry='Guests' --width=520
    xdotool type --delay 20 'Lovelace hall'
    xdotool key Tab
    xdotool type --delay 20 'Thursday 14 March'
    lines_to "$work/form-heading.txt" 'Which room do you need?'
    lines_to "$work/form-labels.txt" 'Room' 'Day' 'Guests'
    lines_to "$work/form-values.txt" 'Lovelace hall' 'Thursday 14 March'
    lines_to "$work/cancel.txt" Cancel
    lines_to "$work/ok.txt" OK
    add_title 'Book a room' $x $y $w $h
    add_rows 4 7 300 20 20 "$work/form-heading.txt"
    add_rows 4 40 62 120 20 "$work/form-labels.txt"
    add_rows 76 41 160 106 20 "$work/form-values.txt"
    add_rows 339 163 82 28 20 "$work/cancel.txt"
    add_rows 429 163 82 28 20 "$work/ok.txt"
    sleep 0.5
    "$grab" "$real_held_out/desktop-1080-plain" "${sources[@]}"
    close_display
fi
