# Sourced by capture-text-screenshots.sh with the argument "more" (and, to take one picture, its
# name): screenshots of real Debian programs the first set has none of, and their truth, in
# bench/data/ui-text-real/ and, held out from tuning, bench/data/ui-text-real-held-out/: GTK and
# Qt file choosers in English and Chinese (GTK's also three folders deep, its path bar of four
# buttons), man pages in xterm in other monospace fonts, FLTK
# programs (dillo, fluid), Qt programs (FeatherPad, QTerminal), Chinese notes in editors (and a
# script in vim's colours), Chinese file names in terminals (also in ls's colours under faint
# prompts), Chinese forms at twice the scale, and desktops of panes side by side;
# held out besides: mlterm, Geany, L3afpad, yad, qt5ct, TigerVNC's viewer (FLTK), Xfe (FOX), a
# man page in FreeMono and the GTK file chooser saving at twice the scale.
# The functions of capture-text-screenshots.sh (open_display, wait_for, add_title...) and of
# capture-program-helpers.sh are at hand.
#
# The truth is what the programs were given to show (file names, notes, pages, forms) and their
# own labels, one line per line they draw it on, in the order a person reads them: the window's
# title, then its panes left to right, each top to bottom. Each line's box is found by
# grab_text_fixture --rows within the part of the window that shows it, given here relative to
# the window's client area.
# shellcheck source=scripts/capture-program-helpers.sh
. scripts/capture-program-helpers.sh
install_programs zenity mousepad lxterminal xterm rxvt-unicode featherpad qterminal dillo fluid dbus-x11 \
    gnome-themes-extra fonts-noto-cjk fonts-wqy-microhei fonts-urw-base35 fonts-liberation2 xfonts-base \
    locales man-db groff-base mlterm geany yad tigervnc-viewer qt5ct xfe l3afpad

use_locales

# A fresh home of user folders (English or Chinese names, as the locale makes them) for the GTK
# and Qt programs, and the settings of the GTK file chooser: folders first, the size and type
# columns shown.
make_home() { # en | zh
    local names=(Desktop Documents Downloads Music Pictures Videos) keys=(DESKTOP DOCUMENTS DOWNLOAD MUSIC PICTURES VIDEOS) i
    [ "$1" = zh ] && names=(桌面 文档 下载 音乐 图片 视频)
    rm -rf "$home"
    mkdir -p "$home"
    for i in "${!names[@]}"; do
        mkdir -p "$home/${names[$i]}"
        printf 'XDG_%s_DIR="$HOME/%s"\n' "${keys[$i]}" "${names[$i]}" >>"$XDG_CONFIG_HOME/user-dirs.dirs"
    done
    mkdir -p "$XDG_CONFIG_HOME/glib-2.0/settings"
    printf "[org/gtk/settings/file-chooser]\nsort-directories-first=true\nshow-size-column=true\nshow-type-column=true\nsort-column='name'\nsidebar-width=150\n" \
        >>"$XDG_CONFIG_HOME/glib-2.0/settings/keyfile"
}

# zenity's GTK file chooser in THEME and LOCALE at X Y, W x H, started in the home (no folder of
# its own in the side bar). Sets x y w h to its client rectangle.
show_chooser() { # THEME LOCALE X Y W H ARGUMENT...
    local theme=$1 language=$2 left=$3 top=$4 width=$5 height=$6 id
    shift 6
    (cd "$home" && HOME=$home LANG=$language LANGUAGE=$language GTK_THEME=$theme \
        exec zenity --file-selection "$@") >>"$work/programs.log" 2>&1 &
    pids+=($!)
    id=$(last_window)
    xdotool windowsize --sync "$id" "$width" "$height" >/dev/null 2>&1 || true
    read -r x y w h <<<"$(place "$id" "$left" "$top")"
    xdotool windowactivate --sync "$id" >/dev/null 2>&1 || true
    sleep 0.5
}

# The lines of the GTK file chooser at x y w h as sources of grab_text_fixture: its side bar's
# places right of their icons ($work/side.txt), the path bar's buttons ($work/path.txt, PATH
# pixels wide: 140 unless given), the list's header ($work/header.txt) and rows right of their
# icons ($work/rows.txt), and its buttons CANCEL and OK.
add_gtk_chooser_lines() { # CANCEL OK [PATH]
    add_rows 30 0 120 $((h - 50)) 60 "$work/side.txt"
    add_rows 216 8 "${3:-140}" 28 40 "$work/path.txt"
    add_rows 160 46 $((w - 165)) 24 14 "$work/header.txt"
    add_rows 186 72 $((w - 190)) $((h - 130)) 14 "$work/rows.txt"
    lines_to "$work/cancel.txt" "$1"
    lines_to "$work/ok.txt" "$2"
    add_rows $((w - 183)) $((h - 39)) 83 28 20 "$work/cancel.txt"
    add_rows $((w - 93)) $((h - 39)) 84 28 20 "$work/ok.txt"
}

# GTK's text caret drawn at all times (it does not blink), so that its editors look alike at
# every capture.
steady_caret() {
    printf 'gtk-cursor-blink=false\n' >>"$XDG_CONFIG_HOME/gtk-3.0/settings.ini"
}

# The GTK file chooser in English: its side bar beside the list of a folder, the path bar with
# its arrows, the rows' icons, the 5th row selected.
if wanted chooser-gtk-en; then
    real_display 1280x800 'DejaVu Sans 10'
    xsetroot -solid '#2d3140'
    sources=()
    make_home en
    make_files Documents 'Invoices 2024:dir:2024-01-31' 'Tax returns:dir:2024-04-12' 'old quotes:dir:2023-11-20' \
        'budget 2024.ods:24000:2024-03-02' 'car insurance.pdf:182300:2024-06-18' 'lease.pdf:130000:2023-09-01' \
        'meeting notes.txt:2210:2024-10-07' 'Quarterly report.docx:48900:2024-07-15' 'recipes.md:6300:2024-05-23' \
        'train tickets.pdf:91500:2024-08-29'
    show_chooser Adwaita en_US.UTF-8 60 60 760 460 --title='Open a document' --filename="$home/Documents/"
    xdotool key Down Down Down Down
    sleep 0.5
    add_title 'Open a document' $x $y $w $h
    lines_to "$work/side.txt" Recent Home Desktop Documents Downloads Music Pictures Videos 'Other Locations'
    lines_to "$work/path.txt" 'ada Documents'
    lines_to "$work/header.txt" 'Name Size Type Modified'
    lines_to "$work/rows.txt" 'Invoices 2024 31 Jan 2024' 'old quotes 20 Nov 2023' \
        'Tax returns 12 Apr 2024' 'budget 2024.ods 24.0 kB Spreadsheet 2 Mar 2024' \
        'car insurance.pdf 182.3 kB Document 18 Jun 2024' 'lease.pdf 130.0 kB Document 1 Sep 2023' \
        'meeting notes.txt 2.2 kB Text 7 Oct 2024' 'Quarterly report.docx 48.9 kB Document 15 Jul 2024' \
        'recipes.md 6.3 kB Text 23 May 2024' 'train tickets.pdf 91.5 kB Document 29 Aug 2024'
    add_gtk_chooser_lines Cancel OK
    "$grab" "$real_out/chooser-gtk-en" --rect $(frame_of $x $y $w $h) "${sources[@]}"
    close_display
fi

# The GTK file chooser in Chinese (Noto Sans CJK SC, 13 px): Chinese folders in the side bar,
# Chinese file names among dates and sizes, the 5th row selected.
if wanted chooser-gtk-zh; then
    real_display 1280x800 'Noto Sans CJK SC 10'
    xsetroot -solid '#2d3140'
    sources=()
    make_home zh
    make_files 文档 '发票凭证:dir:2024-01-31' '旧报价:dir:2023-11-20' '孩子照片:dir:2024-04-12' \
        '宽带合同.odt:38400:2024-03-02' '电费账单 十一月.pdf:182300:2024-11-18' '家长会通知.txt:2210:2024-10-07' \
        '逾期滞纳金说明.pdf:91500:2024-08-29' '零钱记录 2024.ods:24000:2024-06-18' '年度预算表.ods:48900:2024-07-15' \
        '三岁体检报告.pdf:130000:2023-09-01' '周六七点半聚餐.txt:630:2024-05-23'
    show_chooser Adwaita zh_CN.UTF-8 60 60 760 480 --title='打开文件' --filename="$home/文档/"
    xdotool key Down Down Down Down
    sleep 0.5
    add_title '打开文件' $x $y $w $h
    # The side bar's user folders and the rows come in the order of their names' pinyin, after
    # the desktop and the folders; dates as GTK writes them with the locale's month names.
    lines_to "$work/side.txt" 最近使用 主目录 桌面 视频 图片 文档 下载 音乐 其他位置
    lines_to "$work/path.txt" 'ada 文档'
    lines_to "$work/header.txt" '名称 大小 数据类型 修改日期'
    lines_to "$work/rows.txt" '发票凭证 31 1月 2024' '孩子照片 12 4月 2024' '旧报价 20 11月 2023' \
        '电费账单 十一月.pdf 182.3 kB 文档 18 11月 2024' '家长会通知.txt 2.2 kB 文本 7 10月 2024' \
        '宽带合同.odt 38.4 kB 文档 2 3月 2024' '零钱记录 2024.ods 24.0 kB 电子表格 18 6月 2024' \
        '年度预算表.ods 48.9 kB 电子表格 15 7月 2024' '三岁体检报告.pdf 130.0 kB 文档 1 9月 2023' \
        '逾期滞纳金说明.pdf 91.5 kB 文档 29 8月 2024' '周六七点半聚餐.txt 630 字节 文本 23 5月 2024'
    add_gtk_chooser_lines '取消(C)' '确定(O)'
    "$grab" "$real_out/chooser-gtk-zh" --rect $(frame_of $x $y $w $h) "${sources[@]}"
    close_display
fi

# The GTK file chooser in English three folders deep: a path bar of four buttons abutting, the
# home's with its icon, the folder shown chosen in a darker shade.
if wanted chooser-gtk-en-deep; then
    real_display 1280x800 'DejaVu Sans 10'
    xsetroot -solid '#2d3140'
    sources=()
    make_home en
    mkdir -p "$home/Projects/Garden/Plans"
    make_files Projects/Garden/Plans 'Seeds:dir:2024-02-11' 'Bulbs:dir:2023-10-02' \
        'beds layout.pdf:48200:2024-03-05' 'compost notes.txt:1400:2024-04-22' \
        'watering rota.ods:9100:2024-05-30'
    show_chooser Adwaita en_US.UTF-8 60 60 760 460 --title='Choose a plan' --filename="$home/Projects/Garden/Plans/"
    add_title 'Choose a plan' $x $y $w $h
    lines_to "$work/side.txt" Recent Home Desktop Documents Downloads Music Pictures Videos 'Other Locations'
    lines_to "$work/path.txt" 'ada Projects Garden Plans'
    lines_to "$work/header.txt" 'Name Size Type Modified'
    lines_to "$work/rows.txt" 'Bulbs 2 Oct 2023' 'Seeds 11 Feb 2024' \
        'beds layout.pdf 48.2 kB Document 5 Mar 2024' 'compost notes.txt 1.4 kB Text 22 Apr 2024' \
        'watering rota.ods 9.1 kB Spreadsheet 30 May 2024'
    add_gtk_chooser_lines Cancel OK 300
    "$grab" "$real_out/chooser-gtk-en-deep" --rect $(frame_of $x $y $w $h) "${sources[@]}"
    close_display
fi

# The GTK file chooser in Chinese three folders deep: a path bar of four buttons, Chinese names
# and one of digits and Chinese.
if wanted chooser-gtk-zh-deep; then
    real_display 1280x800 'Noto Sans CJK SC 10'
    xsetroot -solid '#2d3140'
    sources=()
    make_home zh
    mkdir -p "$home/文档/2024年/报销"
    make_files 文档/2024年/报销 '发票:dir:2024-04-12' '出差车票.pdf:91500:2024-08-29' \
        '餐费明细.ods:24000:2024-06-18' '报销说明.txt:2210:2024-10-07'
    show_chooser Adwaita zh_CN.UTF-8 60 60 760 480 --title='选择文件' --filename="$home/文档/2024年/报销/"
    add_title '选择文件' $x $y $w $h
    lines_to "$work/side.txt" 最近使用 主目录 桌面 视频 图片 文档 下载 音乐 其他位置
    lines_to "$work/path.txt" 'ada 文档 2024年 报销'
    lines_to "$work/header.txt" '名称 大小 数据类型 修改日期'
    lines_to "$work/rows.txt" '发票 12 4月 2024' '报销说明.txt 2.2 kB 文本 7 10月 2024' \
        '餐费明细.ods 24.0 kB 电子表格 18 6月 2024' '出差车票.pdf 91.5 kB 文档 29 8月 2024'
    add_gtk_chooser_lines '取消(C)' '确定(O)' 300
    "$grab" "$real_out/chooser-gtk-zh-deep" --rect $(frame_of $x $y $w $h) "${sources[@]}"
    close_display
fi

# FeatherPad at X Y, W x H, in LOCALE, showing the FILEs of the home (the first one), its settings
# fresh but for the editor's FONT (Qt's font string), once the bar it shows to root for its first
# ten seconds is gone. Sets x y w h to its client rectangle and id to its window.
show_featherpad() { # LOCALE X Y W H FONT FILE...
    local language=$1 left=$2 top=$3 width=$4 height=$5 files=()
    mkdir -p "$XDG_CONFIG_HOME/featherpad"
    printf '[text]\nfont="%s"\n' "$6" >"$XDG_CONFIG_HOME/featherpad/fp.conf"
    shift 6
    for file in "$@"; do files+=("$home/$file"); done
    (cd "$home" && HOME=$home LANG=$language LANGUAGE=$language exec featherpad "${files[@]}") \
        >>"$work/programs.log" 2>&1 &
    pids+=($!)
    id=$(last_window)
    xdotool windowsize --sync "$id" "$width" "$height" >/dev/null 2>&1 || true
    read -r x y w h <<<"$(place "$id" "$left" "$top")"
    xdotool windowactivate --sync "$id" >/dev/null 2>&1 || true
    sleep 11
}

# FeatherPad's Open dialog (Qt's own file dialog) over FeatherPad showing FILE, at X Y, W x H,
# its Size and Type columns as wide as their texts. Sets x y w h to the dialog's client rectangle.
show_qt_chooser() { # LOCALE FILE X Y W H
    local dialog
    show_featherpad "$1" 40 40 700 500 'DejaVu Sans Mono,10,-1,5,50,0,0,0,0,0' "$2"
    xdotool key ctrl+o
    wait_for sh -c "xdotool search --onlyvisible --name '^Open file' >/dev/null 2>&1"
    dialog=$(xdotool search --onlyvisible --name '^Open file' | head -1)
    xdotool windowsize --sync "$dialog" "$5" "$6" >/dev/null 2>&1 || true
    read -r x y w h <<<"$(place "$dialog" "$3" "$4")"
    # A double click on a column's right edge fits it to its texts: Type's, then Size's.
    xdotool mousemove $((x + 488)) $((y + 51)) click --repeat 2 --delay 80 1
    sleep 0.3
    xdotool mousemove $((x + 424)) $((y + 51)) click --repeat 2 --delay 80 1
    sleep 0.3
    xdotool mousemove $((x + w + 40)) $((y + h + 40))
    # The name field has the focus back, its text selected.
    xdotool key alt+n
    sleep 0.5
}

# The lines of FeatherPad showing FILE of the home, of LINES lines, at x y w h: its title (the
# file's path), menu, the tab's name, the file's lines, the search bar's hint and the status bar.
add_featherpad_lines() { # FILE LINES
    add_title "$home/$1" $x $y $w $h
    lines_to "$work/featherpad-menu.txt" 'File Edit Options Search Help'
    lines_to "$work/featherpad-tab.txt" "$(basename "$1")"
    lines_to "$work/featherpad-search.txt" 'Search...'
    lines_to "$work/featherpad-status.txt" "Encoding: UTF-8 Lines: $2 Sel. Chars: 0 Words:"
    add_rows 4 2 230 22 20 "$work/featherpad-menu.txt"
    # The tab's name left of its close button.
    add_rows 8 66 74 24 20 "$work/featherpad-tab.txt"
    add_rows 2 100 $((w - 20)) $((h - 182)) 40 "$home/$1"
    add_rows 4 $((h - 52)) 200 22 20 "$work/featherpad-search.txt"
    # The status bar left of its button.
    add_rows 2 $((h - 25)) 290 22 20 "$work/featherpad-status.txt"
}

# Qt's file dialog in English (DejaVu Sans 13 px, as Qt's Fusion style draws it): a side bar of
# two places beside the list, the folder's path in a box with tool buttons of icons, the opened
# file's row selected, the name field and the type of files at the bottom.
if wanted chooser-qt-en; then
    real_display 1280x800 'DejaVu Sans 10'
    xsetroot -solid '#2d3140'
    sources=()
    make_home en
    # Dates of one-digit days and months, which fit the column.
    make_files Documents 'Invoices 2024:dir:2024-01-03' 'Tax returns:dir:2024-04-02' 'old quotes:dir:2023-09-08' \
        'budget 2024.ods:24000:2024-03-02' 'car insurance.pdf:182300:2024-06-08' 'lease.pdf:130000:2023-09-01' \
        'meeting notes.txt:2210:2024-08-07' 'Quarterly report.docx:48900:2024-07-05' 'recipes.md:6300:2024-05-03'
    show_qt_chooser en_US.UTF-8 'Documents/meeting notes.txt' 80 60 720 440
    add_title 'Open file...' $x $y $w $h
    lines_to "$work/look.txt" 'Look in:'
    lines_to "$work/path.txt" "$home/Documents"
    lines_to "$work/computer.txt" Computer
    lines_to "$work/ada.txt" ada
    lines_to "$work/rows.txt" 'Name Size Type Date Modified' 'Invoices 2024 Folder 1/3/24 10:15 AM' \
        'old quotes Folder 9/8/23 10:15 AM' 'Tax returns Folder 4/2/24 10:15 AM' \
        'budget 2024.ods 23.44 KiB ods File 3/2/24 10:15 AM' 'car insurance.pdf 178.03 KiB pdf File 6/8/24 10:15 AM' \
        'lease.pdf 126.95 KiB pdf File 9/1/23 10:15 AM' 'meeting notes.txt 2.16 KiB txt File 8/7/24 10:15 AM' \
        'Quarterly report.docx 47.75 KiB docx File 7/5/24 10:15 AM' 'recipes.md 6.15 KiB md File 5/3/24 10:15 AM'
    lines_to "$work/labels.txt" 'File name:' 'Files of type:'
    lines_to "$work/fields.txt" 'meeting notes.txt' 'All Files (*)'
    lines_to "$work/open.txt" Open
    lines_to "$work/cancel.txt" Cancel
    add_rows 6 10 80 26 20 "$work/look.txt"
    add_rows 120 10 330 26 20 "$work/path.txt"
    # The places' names right of their icons.
    add_rows 35 44 64 22 20 "$work/computer.txt"
    add_rows 43 68 56 22 20 "$work/ada.txt"
    add_rows 126 44 $((w - 140)) $((h - 110)) 14 "$work/rows.txt"
    add_rows 8 $((h - 64)) 84 60 20 "$work/labels.txt"
    add_rows 110 $((h - 64)) $((w - 260)) 60 20 "$work/fields.txt"
    # The buttons' texts right of their icons.
    add_rows $((w - 62)) $((h - 63)) 42 20 20 "$work/open.txt"
    add_rows $((w - 66)) $((h - 33)) 50 20 20 "$work/cancel.txt"
    "$grab" "$real_out/chooser-qt-en" --rect $(frame_of $x $y $w $h) "${sources[@]}"
    close_display
fi

# xterm at X Y, COLUMNS x ROWS, in FONT at SIZE points (or the X server's bitmap font FONT, where
# SIZE is "bitmap"), FOREGROUND on BACKGROUND, showing the man
# page PAGE as man shows it (in less), PAGES screens down; its title and its rows become sources of
# grab_text_fixture, the rows' truth the page as man formats it for that width (a hyphen that
# breaks a word is drawn as a hyphen) and less's prompt. Sets x y w h to its client rectangle.
add_man_page() { # PAGE FONT SIZE FOREGROUND BACKGROUND X Y COLUMNS ROWS PAGES
    local id shown=$(($9 - 1)) first prompt font=(-fa "$2" -fs "$3")
    # A bitmap font's alias (fixed, 8x13, 10x20...) names its Latin-1 encoding, which has no
    # hyphen of man's (U+2010) and shows a box for it: xterm is given the Unicode one.
    if [ "$3" = bitmap ]; then
        font=(-fn "$2")
        [[ $2 == -* ]] || font=(-fn "$(awk -v alias="$2" '$1 == alias { sub(/iso8859-1$/, "iso10646-1", $2); print $2 }' \
            /usr/share/fonts/X11/misc/fonts.alias)")
    fi
    first=$((${10} * shown))
    prompt="Manual page $1(1) line $((first + 1)) (press h for help or q to quit)"
    LANG=en_US.UTF-8 MANWIDTH=$8 man "$1" 2>/dev/null | col -bx | sed 's/\xe2\x80\x90/-/g' >"$work/man-page.txt"
    sed -n "$((first + 1)),$((first + shown))p" "$work/man-page.txt" >"$work/man-$1.txt"
    printf ' %s\n' "$prompt" >>"$work/man-$1.txt"
    LANG=en_US.UTF-8 xterm "${font[@]}" -fg "$4" -bg "$5" -geometry "$8x$9" -T "man $1" \
        -e man "$1" >>"$work/programs.log" 2>&1 &
    pids+=($!)
    id=$(last_window)
    read -r x y w h <<<"$(place "$id" "$6" "$7")"
    local page
    for ((page = 0; page < ${10}; page++)); do
        xdotool key --window "$id" space
    done
    sleep 1
    add_title "man $1" $x $y $w $h
    # xterm's rows fill its client area but for a border of two pixels.
    sources+=(--terminal "$x" "$y" "$w" "$h" $(((h - 4) / $9)) "$work/man-$1.txt")
}

# ls(1) in Nimbus Mono PS at 11 points (15 px), black on white: its header, bold section names
# and options, underlined arguments.
if wanted manpage-ls-nimbus; then
    real_display 1280x800 'DejaVu Sans 10'
    xsetroot -solid '#2d3140'
    sources=()
    add_man_page ls 'Nimbus Mono PS' 11 '#000000' '#ffffff' 40 40 80 34 0
    "$grab" "$real_out/manpage-ls-nimbus" --rect $(frame_of $x $y $w $h) "${sources[@]}"
    close_display
fi

# tar(1) a screen down in Liberation Mono at 10 points, light grey on a dark background: options
# in bold, their arguments underlined.
if wanted manpage-tar-liberation; then
    real_display 1280x800 'DejaVu Sans 10'
    xsetroot -solid '#2d3140'
    sources=()
    add_man_page tar 'Liberation Mono' 10 '#d0d0d0' '#202428' 40 40 90 36 1
    "$grab" "$real_out/manpage-tar-liberation" --rect $(frame_of $x $y $w $h) "${sources[@]}"
    close_display
fi

# The monospace fonts of the man pages below: X's bitmap fonts (xfonts-base, xfonts-terminus)
# and FreeMono. (Not Noto Mono: fonts-noto-mono makes Noto Sans Mono the system's monospace
# font, which recognition draws a terminal's characters in, in place of DejaVu Sans Mono.)
install_programs xfonts-terminus fonts-freefont-ttf

# A man page alone in xterm on a 1280x800 desktop as the picture NAME in FOLDER, with the
# arguments of add_man_page after its place.
man_page_scene() { # FOLDER NAME PAGE FONT SIZE FOREGROUND BACKGROUND COLUMNS ROWS PAGES
    real_display 1280x800 'DejaVu Sans 10'
    xsetroot -solid '#2d3140'
    sources=()
    add_man_page "$3" "$4" "$5" "$6" "$7" 40 40 "$8" "$9" "${10}"
    "$grab" "$1/$2" --rect $(frame_of $x $y $w $h) "${sources[@]}"
    close_display
}

# grep(1) in xterm's own default font, "fixed" (6x13, its bold 6x13B), black on white.
wanted manpage-grep-fixed && man_page_scene "$real_out" manpage-grep-fixed grep fixed bitmap '#000000' '#ffffff' 80 48 0
# find(1) two screens down in the bitmap font 10x20, which has no bold (xterm draws bold twice,
# a pixel apart), light grey on near black.
wanted manpage-find-10x20 && man_page_scene "$real_out" manpage-find-10x20 find 10x20 bitmap '#e0e0e0' '#1c1c1c' 96 34 2
# chmod(1) in Terminus 16 (with its bold), pale green on a dark green.
wanted manpage-chmod-terminus && man_page_scene "$real_out" manpage-chmod-terminus chmod \
    '-xos4-terminus-medium-r-normal--16-160-72-72-c-80-iso10646-1' bitmap '#c8dcc0' '#102018' 90 40 0
# less(1) a screen down in DejaVu Sans Mono at 8 points (small print), dark blue on white.
wanted manpage-less-dejavu && man_page_scene "$real_out" manpage-less-dejavu less 'DejaVu Sans Mono' 8 '#102040' '#ffffff' 110 56 1
# xargs(1) in the bitmap font 8x13 (with its bold), near white on dark grey.
wanted manpage-xargs-8x13 && man_page_scene "$real_out" manpage-xargs-8x13 xargs 8x13 bitmap '#e8e8e8' '#2b2b2b' 80 40 0
# sort(1) in FreeMono at 12 points (thin strokes), black on a pale grey.
wanted manpage-sort-freemono && man_page_scene "$real_out" manpage-sort-freemono sort FreeMono 12 '#000000' '#eeeeee' 80 36 0
# cut(1) in the bitmap font 6x12, which has no bold (xterm draws bold twice, a pixel apart), black
# on a pale yellow.
wanted manpage-cut-6x12 && man_page_scene "$real_out" manpage-cut-6x12 cut 6x12 bitmap '#000000' '#fbf7e0' 80 40 0
# head(1) in the bitmap font 7x13 (with its bold), dark blue on white.
wanted manpage-head-7x13 && man_page_scene "$real_out" manpage-head-7x13 head 7x13 bitmap '#102050' '#ffffff' 80 36 0
# mkdir(1) in the bitmap font 9x18 (with its bold), near white on a dark blue: bold headings and
# options with M, N, W and H in them (AUTHOR).
wanted manpage-mkdir-9x18 && man_page_scene "$real_out" manpage-mkdir-9x18 mkdir \
    '-misc-fixed-medium-r-normal--18-120-100-100-c-90-iso10646-1' bitmap '#f0f0f0' '#1c3048' 80 40 0
# Held out: du(1) in the bitmap font 9x15 (with its bold), black on white.
wanted manpage-du-9x15 && man_page_scene "$real_held_out" manpage-du-9x15 du 9x15 bitmap '#000000' '#ffffff' 84 40 0
# Held out: ln(1) in FreeMono at 14 points, light on a dark blue.
wanted manpage-ln-freemono && man_page_scene "$real_held_out" manpage-ln-freemono ln FreeMono 14 '#dde4ee' '#1a2433' 80 30 0

# The pages dillo shows, written to $fixed/pages (HTML 4.01, of which dillo finds no fault: its
# bug meter shows no count).
write_dillo_pages() {
    mkdir -p "$fixed/pages"
    cat >"$fixed/pages/library-card.html" <<'PAGE'
<!DOCTYPE HTML PUBLIC "-//W3C//DTD HTML 4.01 Transitional//EN" "http://www.w3.org/TR/html4/loose.dtd">
<html><head><meta http-equiv="Content-Type" content="text/html; charset=utf-8"><title>Library card</title>
<style type="text/css">body{font-family:"DejaVu Sans";font-size:13px;background:#fff} a{font-style:italic} td{padding:3px 6px}</style>
</head><body><h2>Apply for a library card</h2>
<form action="http://example.org/apply"><table>
<tr><td width="150">Full name</td><td><input size="28" value="Grace Hopper"></td></tr>
<tr><td>Email address</td><td><input size="28" value="grace@navy.example.mil"></td></tr>
<tr><td>Branch</td><td><select name="branch"><option>Harbour Street</option><option>Old Mill</option></select></td></tr>
<tr><td>Card type</td><td><input type="radio" name="t" checked> Adult <input type="radio" name="t"> Student</td></tr>
</table>
<p><input type="checkbox" name="news" checked> Send me the monthly newsletter<br>
<input type="checkbox" name="print"> Large print books only</p>
<p><input type="submit" value="Apply now"> <input type="reset" value="Clear"></p>
</form>
<p>Read the <a href="http://example.org/rules">borrowing rules</a> and the <a href="http://example.org/privacy">privacy notice</a> first.</p>
</body></html>
PAGE
    cat >"$fixed/pages/cake-order.html" <<'PAGE'
<!DOCTYPE HTML PUBLIC "-//W3C//DTD HTML 4.01 Transitional//EN" "http://www.w3.org/TR/html4/loose.dtd">
<html><head><meta http-equiv="Content-Type" content="text/html; charset=utf-8"><title>Cake order</title>
<style type="text/css">body{font-family:"DejaVu Sans";font-size:13px;background:#fff} td{padding:3px 6px}</style>
</head><body><h3>Order a birthday cake</h3>
<form action="http://example.org/order"><table>
<tr><td width="90">Size</td><td><input type="radio" name="s"> Small <input type="radio" name="s" checked> Medium <input type="radio" name="s"> X-large</td></tr>
<tr><td>Sponge</td><td><input type="radio" name="f" checked> Vanilla<br><input type="radio" name="f"> Orange and almond<br><input type="radio" name="f"> Lemon drizzle</td></tr>
<tr><td>Extras</td><td><input type="checkbox" name="a" checked> Oat milk icing<br><input type="checkbox" name="b"> Candles (12)<br><input type="checkbox" name="c" checked> Vegan chocolate buttons<br><input type="checkbox" name="d"> 1 sparkler</td></tr>
<tr><td>Pick-up</td><td><select name="p"><option>Saturday morning</option><option>Sunday</option></select></td></tr>
</table>
<p><input type="submit" value="Place order"> <input type="reset" value="Start again"></p>
</form>
<p>Orders close at 6 pm on Thursday; we bake on Friday night.</p>
</body></html>
PAGE
    cat >"$fixed/pages/reading-list.html" <<'PAGE'
<!DOCTYPE HTML PUBLIC "-//W3C//DTD HTML 4.01 Transitional//EN" "http://www.w3.org/TR/html4/loose.dtd">
<html><head><meta http-equiv="Content-Type" content="text/html; charset=utf-8"><title>Further reading</title>
<style type="text/css">body{font-family:"DejaVu Serif";font-size:14px;background:#fdfcf8;color:#222}
a{font-style:italic} li{margin:3px 0} .note{font-size:11px;color:#666} h3{font-family:"DejaVu Sans"}</style>
</head><body><h3>Colour spaces: further reading</h3>
<p>Notes for the imaging meetup of 14 March (0.8s per frame on the old laptop).</p>
<ul>
<li><a href="https://en.wikipedia.org/wiki/HSL_and_HSV">https://en.wikipedia.org/wiki/HSL_and_HSV</a></li>
<li><a href="https://en.wikipedia.org/wiki/CIELAB_color_space">https://en.wikipedia.org/wiki/CIELAB_color_space</a></li>
<li><a href="http://www.brucelindbloom.com/index.html?Math.html">http://www.brucelindbloom.com/index.html?Math.html</a></li>
<li><a href="https://www.w3.org/TR/css-color-4/#lab-colors">https://www.w3.org/TR/css-color-4/#lab-colors</a></li>
<li><a href="ftp://ftp.example.net/pub/icc/sRGB_v4.icc">ftp://ftp.example.net/pub/icc/sRGB_v4.icc</a></li>
</ul>
<p>Bring the <a href="http://example.org/chart">grey chart</a> and the <a href="http://example.org/a10c">a10c calibration file</a>.</p>
<p class="note">Last edited by Mira Santos, 2 days ago. Copies: ~/bin/meetup and /srv/share/colour.</p>
</body></html>
PAGE
    cat >"$fixed/pages/notice-zh.html" <<'PAGE'
<!DOCTYPE HTML PUBLIC "-//W3C//DTD HTML 4.01 Transitional//EN" "http://www.w3.org/TR/html4/loose.dtd">
<html><head><meta http-equiv="Content-Type" content="text/html; charset=utf-8"><title>小区通知</title>
<style type="text/css">body{font-family:"Noto Sans CJK SC";font-size:14px;background:#fff;color:#222}
a{font-style:italic} td{padding:3px 6px} .note{font-size:12px;color:#555}</style>
</head><body><h3>三号楼停水通知</h3>
<p>本周六上午九点至下午三点停水，请提前储水。</p>
<p>物业费逾期未交的住户，请凭缴费单到服务中心补交滞纳金。</p>
<p>详情见<a href="http://example.org/notice">公告栏</a>和<a href="http://example.org/faq">常见问题</a>。</p>
<form action="http://example.org/signup"><table>
<tr><td width="110">姓名</td><td><input size="24" value="王小明"></td></tr>
<tr><td>房号</td><td><input size="24" value="3号楼 1202"></td></tr>
<tr><td>联系电话</td><td><input size="24" value="138 0013 5678"></td></tr>
</table>
<p><input type="checkbox" name="water" checked> 需要送水上门<br>
<input type="checkbox" name="elder"> 家中有八十岁以上老人</p>
<p><input type="submit" value="提交登记"></p>
</form>
<p class="note">物业服务中心 · 零点前回复 · 打气筒和推车可在门卫处借用</p>
</body></html>
PAGE
}

# dillo at X Y, W x H, showing PAGE of $fixed/pages, in the fonts of its settings (FONT for sans
# serif). Sets x y w h to its client rectangle and dillo_window to its window.
show_dillo() { # PAGE X Y W H FONT
    write_dillo_pages
    mkdir -p "$home/.dillo"
    printf 'geometry=%dx%d\nfont_sans_serif="%s"\nfont_serif="DejaVu Serif"\nfont_monospace="DejaVu Sans Mono"\n' \
        "$4" "$5" "$6" >"$home/.dillo/dillorc"
    (cd "$home" && HOME=$home exec dillo "$fixed/pages/$1") >>"$work/programs.log" 2>&1 &
    pids+=($!)
    dillo_window=$(last_window)
    read -r x y w h <<<"$(place "$dillo_window" "$2" "$3")"
    sleep 1
}

# Ends the daemon dillo started for its local pages on this display (it outlives dillo and
# ignores SIGTERM) and the servers it started, once the page is shown.
stop_dpid() {
    local pid
    for pid in $(pgrep -x dpid); do
        if tr '\0' '\n' <"/proc/$pid/environ" 2>/dev/null | grep -qx "DISPLAY=$DISPLAY"; then
            pkill -KILL -P "$pid" || true
            kill -KILL "$pid" || true
        fi
    done
}

# dillo's own lines around PAGE, titled TITLE: its title, the File menu, the address, the tool
# bar's labels (Back, Forw and Stop greyed) and the counts of images and of the page's size.
add_dillo_chrome() { # PAGE TITLE
    local size
    size=$(stat -c %s "$fixed/pages/$1")
    # The page is loaded once its title is the window's.
    wait_for sh -c "xdotool getwindowname $dillo_window | grep -qx 'Dillo: $2'"
    sleep 1
    stop_dpid
    add_title "Dillo: $2" $x $y $w $h
    lines_to "$work/dillo-file.txt" File
    lines_to "$work/dillo-address.txt" "file:$fixed/pages/$1"
    lines_to "$work/dillo-tools.txt" 'Back Forw Home Reload Save Stop Book Tools'
    lines_to "$work/dillo-images.txt" Images '0 of 0'
    lines_to "$work/dillo-page.txt" Page "$(awk -v s="$size" 'BEGIN {printf "%.1f KB", s / 1024}')"
    add_rows 2 2 34 22 20 "$work/dillo-file.txt"
    add_rows 56 2 $((w - 100)) 22 20 "$work/dillo-address.txt"
    add_rows 0 54 360 16 20 "$work/dillo-tools.txt"
    add_rows $((w - 136)) 32 64 32 20 "$work/dillo-images.txt"
    add_rows $((w - 68)) 32 66 32 20 "$work/dillo-page.txt"
}

# dillo (FLTK) with a form: labels beside fields, a list, radio buttons and check boxes before
# their words, buttons, and a sentence with links in underlined italics.
if wanted fltk-dillo-form; then
    real_display 1280x800 'DejaVu Sans 10'
    xsetroot -solid '#2d3140'
    sources=()
    make_home en
    show_dillo library-card.html 40 40 760 440 'DejaVu Sans'
    add_dillo_chrome library-card.html 'Library card'
    lines_to "$work/heading.txt" 'Apply for a library card'
    lines_to "$work/labels.txt" 'Full name' 'Email address' Branch 'Card type'
    lines_to "$work/fields.txt" 'Grace Hopper' 'grace@navy.example.mil' 'Harbour Street' 'Adult Student'
    lines_to "$work/checks.txt" 'Send me the monthly newsletter' 'Large print books only'
    lines_to "$work/apply.txt" 'Apply now'
    lines_to "$work/clear.txt" Clear
    lines_to "$work/links.txt" 'Read the borrowing rules and the privacy notice first.'
    add_rows 2 84 500 30 20 "$work/heading.txt"
    add_rows 8 120 134 124 20 "$work/labels.txt"
    add_rows 145 120 270 124 20 "$work/fields.txt"
    add_rows 30 252 300 48 20 "$work/checks.txt"
    add_rows 3 310 78 28 20 "$work/apply.txt"
    add_rows 81 310 44 28 20 "$work/clear.txt"
    add_rows 2 344 500 28 20 "$work/links.txt"
    "$grab" "$real_out/fltk-dillo-form" --rect $(frame_of $x $y $w $h) "${sources[@]}"
    close_display
fi

# dillo with a reading list in DejaVu Serif: addresses as links in underlined italics after the
# list's bullets, a heading in DejaVu Sans and a grey note in small print.
if wanted fltk-dillo-links; then
    real_display 1280x800 'DejaVu Sans 10'
    xsetroot -solid '#2d3140'
    sources=()
    make_home en
    show_dillo reading-list.html 40 40 780 440 'DejaVu Sans'
    add_dillo_chrome reading-list.html 'Further reading'
    lines_to "$work/heading.txt" 'Colour spaces: further reading' \
        'Notes for the imaging meetup of 14 March (0.8s per frame on the old laptop).'
    lines_to "$work/list.txt" 'https://en.wikipedia.org/wiki/HSL_and_HSV' \
        'https://en.wikipedia.org/wiki/CIELAB_color_space' 'http://www.brucelindbloom.com/index.html?Math.html' \
        'https://www.w3.org/TR/css-color-4/#lab-colors' 'ftp://ftp.example.net/pub/icc/sRGB_v4.icc'
    lines_to "$work/end.txt" 'Bring the grey chart and the a10c calibration file.' \
        'Last edited by Mira Santos, 2 days ago. Copies: ~/bin/meetup and /srv/share/colour.'
    add_rows 2 86 $((w - 24)) 46 20 "$work/heading.txt"
    add_rows 53 134 $((w - 80)) 118 20 "$work/list.txt"
    add_rows 2 254 $((w - 24)) 60 20 "$work/end.txt"
    "$grab" "$real_out/fltk-dillo-links" --rect $(frame_of $x $y $w $h) "${sources[@]}"
    close_display
fi

# Held out: dillo with a Chinese notice in Noto Sans CJK SC (14 px): sentences with links, a
# form of labels beside fields, check boxes, a button and a note in small grey print.
if wanted fltk-dillo-zh; then
    real_display 1280x800 'DejaVu Sans 10'
    xsetroot -solid '#2d3140'
    sources=()
    make_home en
    show_dillo notice-zh.html 40 40 700 560 "Noto Sans CJK SC"
    add_dillo_chrome notice-zh.html '小区通知'
    lines_to "$work/text.txt" '三号楼停水通知' '本周六上午九点至下午三点停水，请提前储水。' \
        '物业费逾期未交的住户，请凭缴费单到服务中心补交滞纳金。' '详情见公告栏和常见问题。'
    lines_to "$work/labels.txt" 姓名 房号 联系电话
    lines_to "$work/name.txt" 王小明
    lines_to "$work/room.txt" '3号楼 1202'
    lines_to "$work/phone.txt" '138 0013 5678'
    lines_to "$work/checks.txt" 需要送水上门 家中有八十岁以上老人
    lines_to "$work/submit.txt" 提交登记
    lines_to "$work/note.txt" '物业服务中心 · 零点前回复 · 打气筒和推车可在门卫处借用'
    add_rows 2 86 $((w - 24)) 126 20 "$work/text.txt"
    add_rows 8 226 90 102 20 "$work/labels.txt"
    # Each field's text within its frame.
    add_rows 110 230 214 20 20 "$work/name.txt"
    add_rows 110 266 214 20 20 "$work/room.txt"
    add_rows 110 302 214 20 20 "$work/phone.txt"
    add_rows 30 340 300 52 20 "$work/checks.txt"
    add_rows 3 404 90 36 20 "$work/submit.txt"
    add_rows 2 442 $((w - 24)) 40 20 "$work/note.txt"
    "$grab" "$real_held_out/fltk-dillo-zh" --rect $(frame_of $x $y $w $h) "${sources[@]}"
    close_display
fi

# Held out: the GTK file chooser in Chinese in a dark theme (Adwaita:dark, WenQuanYi Micro Hei,
# 15 px) in the downloads, the 3rd row selected.
if wanted chooser-gtk-zh-dark; then
    real_display 1280x800 'WenQuanYi Micro Hei 11'
    xsetroot -solid '#2d3140'
    sources=()
    make_home zh
    make_files 下载 '驾照凭证扫描:dir:2024-02-06' '装修合同:dir:2024-05-09' \
        '体检报告 七岁.pdf:208400:2024-09-03' '逾期通知书.pdf:41200:2024-10-15' '零件清单.xlsx:15800:2024-04-21' \
        '打气筒发票.jpg:356000:2024-07-08' '滞纳金计算表.ods:12300:2024-11-02' '夹层书架图纸.png:512000:2024-03-27'
    show_chooser Adwaita:dark zh_CN.UTF-8 60 60 800 500 --title='选择要上传的文件' --filename="$home/下载/"
    xdotool key Down Down
    sleep 0.5
    add_title '选择要上传的文件' $x $y $w $h
    lines_to "$work/side.txt" 最近使用 主目录 桌面 视频 图片 文档 下载 音乐 其他位置
    lines_to "$work/path.txt" 'ada 下载'
    lines_to "$work/header.txt" '名称 大小 数据类型 修改日期'
    lines_to "$work/rows.txt" '驾照凭证扫描 6 2月 2024' '装修合同 9 5月 2024' \
        '打气筒发票.jpg 356.0 kB 图像 8 7月 2024' '夹层书架图纸.png 512.0 kB 图像 27 3月 2024' \
        '零件清单.xlsx 15.8 kB 电子表格 21 4月 2024' '体检报告 七岁.pdf 208.4 kB 文档 3 9月 2024' \
        '逾期通知书.pdf 41.2 kB 文档 15 10月 2024' '滞纳金计算表.ods 12.3 kB 电子表格 2 11月 2024'
    add_gtk_chooser_lines '取消(C)' '确定(O)'
    "$grab" "$real_held_out/chooser-gtk-zh-dark" --rect $(frame_of $x $y $w $h) "${sources[@]}"
    close_display
fi

# Held out: sed(1) in the X server's bitmap font 7x14 (misc-fixed, with its bold), dark on a pale
# yellow.
if wanted manpage-sed-bitmap; then
    real_display 1280x800 'DejaVu Sans 10'
    xsetroot -solid '#2d3140'
    sources=()
    add_man_page sed '-misc-fixed-medium-r-normal--14-130-75-75-c-70-iso10646-1' bitmap '#3a3020' '#fbf6e4' 40 40 84 40 0
    "$grab" "$real_held_out/manpage-sed-bitmap" --rect $(frame_of $x $y $w $h) "${sources[@]}"
    close_display
fi

# FeatherPad (Qt) with Chinese notes in Noto Sans CJK SC at 11 points (15 px): its title, menu,
# tool bar of icons, the tab's name beside its close button and the notes, numbered, with dates,
# times and prices among the Chinese.
if wanted editor-featherpad-zh; then
    real_display 1280x800 'DejaVu Sans 10'
    xsetroot -solid '#2d3140'
    sources=()
    make_home zh
    lines_to "$home/文档/家庭事务.txt" '家庭事务清单' \
        '1. 宽带合同下月到期，凭身份证去营业厅续约。' \
        '2. 电费账单逾期三天，滞纳金按日计算。' \
        '3. 零钱罐里还有 86 元，留作停车费。' \
        '4. 文件夹里的发票按月份整理好。' \
        '5. 女儿三岁体检：周六早上七点半出发。' \
        '6. 买一个打气筒，自行车胎又没气了。' \
        '7. 下季度预算表周五前发给财务。' \
        '备注：明早 9:30 开家长会，记得带笔记本。'
    show_featherpad zh_CN.UTF-8 60 60 720 420 'Noto Sans CJK SC,11,-1,5,50,0,0,0,0,0' 文档/家庭事务.txt
    add_featherpad_lines 文档/家庭事务.txt 10
    "$grab" "$real_out/editor-featherpad-zh" --rect $(frame_of $x $y $w $h) "${sources[@]}"
    close_display
fi

# mousepad (GTK) with Chinese notes in WenQuanYi Micro Hei at 10 points (13 px).
if wanted editor-mousepad-zh; then
    real_display 1280x800 'DejaVu Sans 10'
    xsetroot -solid '#2d3140'
    steady_caret
    sources=()
    make_home zh
    lines_to "$home/文档/读书会.txt" '读书会安排（十二月）' \
        '时间：每周三晚上八点，地点：社区图书室' \
        '第一周：《活着》前三章，每人准备两个问题' \
        '第二周：交换读书笔记，凭借书证借新书' \
        '第三周：逾期未还的书请尽快归还，滞留会影响借阅' \
        '第四周：年终聚餐，人均 80 元，预算表见附件' \
        '欢迎十岁以上的孩子一起参加' \
        '零食自带，文件夹和笔筒放在前台' \
        '联系人：陈老师 139 2468 1357'
    open_mousepad "$home/文档/读书会.txt" 60 60 640 330 '' 'WenQuanYi Micro Hei 10'
    add_mousepad_view "$home/文档/读书会.txt"
    "$grab" "$real_out/editor-mousepad-zh" --rect $(frame_of $x $y $w $h) "${sources[@]}"
    close_display
fi

# mousepad (GTK, Adwaita dark) with notes of commands, paths, versions, dates and prices among
# Chinese text, in Noto Sans CJK SC at 10 points (13 px).
if wanted editor-mousepad-mixed-zh-dark; then
    real_display 1280x800 'DejaVu Sans 10'
    xsetroot -solid '#2d3140'
    steady_caret
    sources=()
    make_home zh
    lines_to "$home/文档/搬家清单.txt" '搬家清单（2024-12-14 周六）' \
        '搬家公司电话 400-820-1234，报价 ¥1,280.00' \
        '旧地址：幸福路 18 号 3 单元 502 室' \
        '新家 Wi-Fi 名称 Home-5G，密码贴在冰箱上' \
        '电脑先运行 rsync -av ~/Documents /media/usb 备份' \
        '显示器 Dell U2720Q 和 NAS 用原包装' \
        '早上 8:30 到，下午 5 点前搬完' \
        '预算：纸箱 60 元，胶带 15 元，午饭 200 元'
    GTK_THEME=Adwaita:dark open_mousepad "$home/文档/搬家清单.txt" 60 60 640 320 '' 'Noto Sans CJK SC 10'
    add_mousepad_view "$home/文档/搬家清单.txt"
    "$grab" "$real_out/editor-mousepad-mixed-zh-dark" --rect $(frame_of $x $y $w $h) "${sources[@]}"
    close_display
fi

# Held out: mousepad with Chinese notes in WenQuanYi Micro Hei at 12 points (16 px), its tool bar
# of icons shown.
if wanted editor-mousepad-zh-toolbar; then
    real_display 1280x800 'DejaVu Sans 10'
    xsetroot -solid '#2d3140'
    steady_caret
    sources=()
    make_home zh
    lines_to "$home/文档/装修进度.txt" '装修进度记录' \
        '客厅地板已铺完，厨房瓷砖还差十二块。' \
        '师傅说周四下午两点来装灯，需要有人在家。' \
        '零件清单：螺丝、膨胀管、水管夹各两包。' \
        '预算表超支三千元，主要是橱柜涨价。' \
        '物业要求凭装修许可证进出，逾期要重新办理。' \
        '垃圾不能滞留在楼道，每天晚上六点前清走。'
    open_mousepad "$home/文档/装修进度.txt" 60 60 600 330 toolbar 'WenQuanYi Micro Hei 12'
    add_mousepad_view "$home/文档/装修进度.txt" toolbar
    "$grab" "$real_held_out/editor-mousepad-zh-toolbar" --rect $(frame_of $x $y $w $h) "${sources[@]}"
    close_display
fi

# A folder of files with Chinese names for the terminal sessions, every file dated alike.
zh_files() (
    rm -rf "$fixed/期末资料"
    mkdir -p "$fixed/期末资料/照片"
    cd "$fixed/期末资料"
    local entry
    for entry in 期中考试成绩.xlsx:18304 家长会通知.txt:0 宽带合同.odt:38400 三岁体检报告.pdf:130000 \
        年度预算表.ods:48900 零钱记录.csv:2210 逾期账单说明.pdf:91500 打气筒说明书.pdf:6300; do
        head -c "${entry#*:}" <(yes 2024) >"${entry%%:*}"
    done
    printf '%s\n' '各位家长：' '本周五下午四点半在三楼会议室开家长会。' '请凭家长证入校，逾期不候。' \
        '班主任 张老师' >家长会通知.txt
    printf '%s\n' '姓名    语文  数学  英语  备注' '王小明  92    88    95    数学作业逾期' '李雨桐  85    97    90' \
        '陈子涵  78    84    88    零分试卷已重考' '张一凡  90    91    86    夹在书里的卷子已找到' >成绩单.txt
    find . -exec touch -h -d '2024-11-08 09:42:00' {} +
)

# The terminal session with Chinese file names: a prompt as bash shows it (the window's title
# set as bash sets it), each command as typed, its output as the command writes it to a terminal.
zh_session() { # listing | notice | grades | details | mixed | colours | dim | diary | pager | budget
    local prompt=$'\e[1;32mada@desk\e[0m:\e[1;34m~/期末资料\e[0m$ '
    run() { printf '%s%s\n' "$prompt" "$1"; eval "$2" || true; }
    printf '\e]0;ada@desk: ~/期末资料\a'
    cd "$fixed/期末资料"
    export LC_ALL=zh_CN.UTF-8 TZ=UTC
    case $1 in
    listing)
        run 'ls -l' 'ls -l --color=always'
        run 'du -ch *.pdf | tail -n 1' 'du -ch --apparent-size *.pdf | tail -n 1'
        ;;
    notice)
        run 'cat 家长会通知.txt' 'cat 家长会通知.txt'
        run 'ls *.pdf' 'ls -C -w 80 --color=always *.pdf'
        run 'wc -c 期中考试成绩.xlsx 零钱记录.csv' 'wc -c 期中考试成绩.xlsx 零钱记录.csv'
        ;;
    grades)
        run 'cat 成绩单.txt' 'cat 成绩单.txt'
        run 'sort -k3 -n -r 成绩单.txt | head -n 2' 'sort -k3 -n -r 成绩单.txt | head -n 2'
        run 'grep -c 逾期 *.txt' 'grep -c --color=always 逾期 *.txt'
        ;;
    details)
        run 'ls -lh --time-style=long-iso' 'ls -lh --time-style=long-iso --color=always'
        run 'grep -n 逾期 家长会通知.txt 成绩单.txt' 'grep -n --color=always 逾期 家长会通知.txt 成绩单.txt'
        run 'stat -c "%n %s" 成绩单.txt 家长会通知.txt' 'stat -c "%n %s" 成绩单.txt 家长会通知.txt'
        ;;
    mixed)
        # Notes of Latin words, paths, versions, dates and prices among Chinese text.
        printf '%s\n' '版本 2.4.1 于 2024-11-08 发布，安装包 larkspool_2.4.1_amd64.deb' \
            '安装：sudo apt install ./larkspool_2.4.1_amd64.deb' '配置文件在 ~/.config/larkspool/larkspool.conf' \
            '打印机 HP LaserJet M110w 的驱动已更新' '宽带月费 ¥99.00，路由器 TP-Link AX3000' \
            '备份脚本 backup.sh 每天 03:30 运行' >更新说明.txt
        run 'cat 更新说明.txt' 'cat 更新说明.txt'
        run 'grep -n deb 更新说明.txt' 'grep -n deb 更新说明.txt'
        run 'python3 --version' 'python3 --version'
        run 'ls *.txt' 'ls -C -w 80 --color=always *.txt'
        ;;
    colours)
        # ls's colours (dircolors' own) on folders, archives, pictures, scripts and a link, under
        # a prompt in grey.
        prompt=$'\e[90mada@desk\e[0m:\e[90m~/期末资料\e[0m$ '
        eval "$(dircolors -b)"
        mkdir -p 整理/草稿 整理/旧作业
        head -c 5200 <(yes 2024) >整理/旧照片.tar.gz
        head -c 880 <(yes 2024) >整理/课程表.zip
        head -c 64000 <(yes 2024) >整理/班级合影.png
        head -c 31000 <(yes 2024) >整理/封面.jpg
        printf '#!/bin/sh\n' >整理/备份.sh
        printf '#!/usr/bin/env python3\n' >整理/统计分数.py
        chmod +x 整理/备份.sh 整理/统计分数.py
        printf '%s\n' '复习计划' >整理/说明.txt
        ln -sf ../家长会通知.txt 整理/通知
        find 整理 -exec touch -h -d '2024-11-08 09:42:00' {} +
        run 'ls 整理' 'ls -C -w 80 --color=always 整理'
        run 'ls -l 整理' 'ls -l --color=always 整理'
        run 'ls *.pdf' 'ls -C -w 80 --color=always *.pdf'
        ;;
    diary)
        # A Chinese `ls -l` with the months and the total in Chinese, a note's lines read by head
        # and a count of them.
        printf '%s\n' '周一：交宽带费，带上合同和身份证。' '周三：七点半送孩子去体检，别忘了预约单。' \
            '周五：整理发票，下季度预算表发给财务。' '周日：给自行车打气，零钱罐存入银行。' >周记.txt
        touch -h -d '2024-11-08 09:42:00' 周记.txt
        run 'ls -l *.pdf *.csv' 'ls -l --color=always *.pdf *.csv'
        run 'head -n 3 周记.txt' 'head -n 3 周记.txt'
        run 'wc -l 周记.txt' 'wc -l 周记.txt'
        ;;
    pager)
        # A Chinese note in less, which takes the whole screen (its own lines after the note's end
        # blank) and shows the file's name at the foot; the truth is what it shows.
        printf '%s\n' '装修进度记录' '' '客厅地板已铺完，厨房瓷砖还差 12 块。' \
            '师傅说周四下午 2 点来装灯，需要有人在家。' '零件清单：螺丝、膨胀管、水管夹各两包。' \
            '预算表超支 3000 元，主要是橱柜涨价。' '物业要求凭装修许可证进出，逾期要重新办理。' \
            'Wi-Fi 密码：lark-2024，路由器在书房。' >装修进度.txt
        if [ -t 1 ]; then
            { sleep 2; touch "$done"; } &
            LESS= less -~ 装修进度.txt
        else
            cat 装修进度.txt
            printf '%s\n' '装修进度.txt (END)'
        fi
        return
        ;;
    budget)
        # A month's budget as a table of columns (Chinese and ASCII parentheses in its notes),
        # a Chinese `ls -l` and grep's and wc's counts.
        printf '%s\n' '项目,预算,实际,备注' '宽带,99,99,已交(年付)' '电费,280,310.20,超支 30.20' \
            '物业费,35,35,-' '孩子课外班,1200,1150,退 50 元' '买菜,900,968.50,周末聚餐' >十一月预算.csv
        touch -h -d '2024-11-08 09:42:00' 十一月预算.csv
        run 'column -t -s, 十一月预算.csv' 'column -t -s, 十一月预算.csv'
        run 'ls -l *.csv *.ods' 'ls -l --color=always *.csv *.ods'
        run 'grep -c 超支 十一月预算.csv' 'grep -c 超支 十一月预算.csv'
        run 'wc -l 十一月预算.csv' 'wc -l 十一月预算.csv'
        ;;
    dim)
        # A prompt and notes in the terminal's faint colours, grep's matches in red.
        prompt=$'\e[2mada@desk:~/期末资料$\e[0m '
        run 'cat 家长会通知.txt' 'cat 家长会通知.txt'
        run 'grep 逾期 成绩单.txt' 'grep --color=always 逾期 成绩单.txt'
        printf '\e[2m%s\e[0m\n' '（以上资料请勿外传，周五前交回）'
        run 'ls' 'ls -C -w 80 --color=always'
        printf '\e[90m%s\e[0m\n' '# 下次更新：十二月十五日'
        ;;
    esac
    printf '\e[?25l%s' "$prompt"
}

# A terminal (lxterminal, qterminal, mlterm, urxvt or xterm) at X Y, COLUMNS x ROWS, in FONT, running the Chinese
# SESSION, its colours FOREGROUND on BACKGROUND; its title and its lines (the session's output
# without its colours, the lines of its last ROWS rows that are not blank) become sources of
# grab_text_fixture, each line found in the client area but for BORDER pixels round it. Sets x y
# w h to its client rectangle.
add_zh_terminal() { # TERMINAL SESSION X Y COLUMNS ROWS FONT SIZE FOREGROUND BACKGROUND BORDER
    local id
    zh_files
    (zh_session "$2") 2>&1 | sed 's/\x1b\[[0-9;?]*[a-zA-Z]//g; s/\x1b\][^\a]*\a//g' | expand | tail -n "$6" >"$work/zh-$2.txt"
    rm -f "$work/zh-$2.done"
    # The session starts once the window has its size and place.
    rm -f "$work/zh-$2.go"
    { declare -f zh_files zh_session
        echo "until [ -e $work/zh-$2.go ]; do sleep 0.1; done"
        echo "fixed=$fixed; done=$work/zh-$2.done; zh_files; zh_session $2; touch \$done; sleep 600"; } >"$work/zh-$2.sh"
    case $1 in
    lxterminal)
        mkdir -p "$XDG_CONFIG_HOME/lxterminal"
        printf '[general]\nfontname=%s %s\nbgcolor=%s\nfgcolor=%s\nhidescrollbar=true\nhidemenubar=true\ncursorblinks=false\n' \
            "$7" "$8" "${10}" "$9" >"$XDG_CONFIG_HOME/lxterminal/lxterminal.conf"
        lxterminal --no-remote --geometry="$5x$6" -e "bash $work/zh-$2.sh" >>"$work/programs.log" 2>&1 &
        ;;
    qterminal)
        mkdir -p "$XDG_CONFIG_HOME/qterminal.org"
        # Its colour scheme is FOREGROUND's place; the window is as wide and high as COLUMNS and
        # ROWS of its cells make it.
        printf '[General]\nfontFamily=%s\nfontSize=%s\nMenuVisible=false\nHideTabBarWithOneTab=true\nScrollbarPosition=0\nAskOnExit=false\nTerminalMargin=2\ncolorScheme=%s\nguiStyle=Fusion\n' \
            "$7" "$8" "$9" >"$XDG_CONFIG_HOME/qterminal.org/qterminal.ini"
        qterminal -e "bash $work/zh-$2.sh" >>"$work/programs.log" 2>&1 &
        ;;
    mlterm)
        # Its fonts: FONT for the half-width characters, Noto Sans Mono CJK SC for the double-width
        # ones, SIZE in pixels.
        mkdir -p "$work/mlterm/.mlterm"
        printf 'DEFAULT=%s\nISO10646_UCS4_1=%s\nISO10646_UCS4_1_BIWIDTH=Noto Sans Mono CJK SC\n' "$7" "$7" \
            >"$work/mlterm/.mlterm/aafont"
        HOME=$work/mlterm mlterm --type=xft --fontsize="$8" --fg="$9" --bg="${10}" --geometry="$5x$6" \
            --sbmod=none --blink=false -e bash "$work/zh-$2.sh" >>"$work/programs.log" 2>&1 &
        ;;
    urxvt)
        # FONT for the half-width characters, Noto Sans Mono CJK SC for the double-width ones,
        # SIZE in pixels.
        urxvt -fn "xft:$7:pixelsize=$8,xft:Noto Sans Mono CJK SC:pixelsize=$8" -fg "$9" -bg "${10}" \
            -geometry "$5x$6" +sb -b 2 -cr "${10}" -e bash "$work/zh-$2.sh" >>"$work/programs.log" 2>&1 &
        ;;
    xterm)
        xterm -fa "$7" -fd 'WenQuanYi Micro Hei Mono' -fs "$8" -fg "$9" -bg "${10}" -geometry "$5x$6" \
            -xrm 'XTerm*color2: #2f9e44' -xrm 'XTerm*color4: #3b6fd8' -e bash "$work/zh-$2.sh" >>"$work/programs.log" 2>&1 &
        ;;
    esac
    pids+=($!)
    id=$(last_window)
    [ "$1" = qterminal ] && xdotool windowsize --sync "$id" "$(($5 * 10 + 8))" "$(($6 * 23 + 8))"
    read -r x y w h <<<"$(place "$id" "$3" "$4")"
    touch "$work/zh-$2.go"
    wait_for test -e "$work/zh-$2.done"
    sleep 1 # the terminal draws the last output
    add_title 'ada@desk: ~/期末资料' $x $y $w $h
    add_rows "${11}" "${11}" $((w - 2 * ${11})) $((h - 2 * ${11})) 40 "$work/zh-$2.txt"
}

# lxterminal listing Chinese file names in double-width cells, in WenQuanYi Micro Hei Mono at
# 11 points (15 px), dark on white: the month names and the total of ls -l in Chinese.
if wanted terminal-lxterminal-zh; then
    real_display 1280x800 'DejaVu Sans 10'
    xsetroot -solid '#2d3140'
    sources=()
    add_zh_terminal lxterminal listing 40 60 84 16 'WenQuanYi Micro Hei Mono' 11 '#2e3436' '#ffffff' 2
    "$grab" "$real_out/terminal-lxterminal-zh" --rect $(frame_of $x $y $w $h) "${sources[@]}"
    close_display
fi

# QTerminal (Qt) with a notice and file names in Chinese, in Noto Sans Mono CJK SC at 12 points
# (16 px), light grey on black.
if wanted terminal-qterminal-zh; then
    real_display 1280x800 'DejaVu Sans 10'
    xsetroot -solid '#2d3140'
    sources=()
    add_zh_terminal qterminal notice 40 60 84 16 'Noto Sans Mono CJK SC' 12 Linux '' 4
    "$grab" "$real_out/terminal-qterminal-zh" --rect $(frame_of $x $y $w $h) "${sources[@]}"
    close_display
fi

# QTerminal in WenQuanYi Micro Hei Mono at 12 points (16 px), black on light yellow: a Chinese
# `ls -l` and a note's lines.
if wanted terminal-qterminal-diary-zh; then
    real_display 1280x800 'DejaVu Sans 10'
    xsetroot -solid '#2d3140'
    sources=()
    add_zh_terminal qterminal diary 40 60 84 16 'WenQuanYi Micro Hei Mono' 12 BlackOnLightYellow '' 4
    "$grab" "$real_out/terminal-qterminal-diary-zh" --rect $(frame_of $x $y $w $h) "${sources[@]}"
    close_display
fi

# A Chinese note in less in lxterminal, Noto Sans Mono CJK SC at 12 points (16 px), light grey on
# a dark blue-grey: less's prompt at the foot of the screen in reverse video.
if wanted terminal-lxterminal-pager-zh; then
    real_display 1280x800 'DejaVu Sans 10'
    xsetroot -solid '#2d3140'
    sources=()
    add_zh_terminal lxterminal pager 40 60 72 14 'Noto Sans Mono CJK SC' 12 '#dcdccc' '#2b3440' 2
    "$grab" "$real_out/terminal-lxterminal-pager-zh" --rect $(frame_of $x $y $w $h) "${sources[@]}"
    close_display
fi

# lxterminal in a dark theme with notes of commands, paths, versions, dates and prices among
# Chinese text, in Noto Sans Mono CJK SC at 11 points (15 px).
if wanted terminal-lxterminal-mixed-zh; then
    real_display 1280x800 'DejaVu Sans 10'
    xsetroot -solid '#2d3140'
    sources=()
    add_zh_terminal lxterminal mixed 40 60 84 16 'Noto Sans Mono CJK SC' 11 '#d3d7cf' '#1e1e1e' 2
    "$grab" "$real_out/terminal-lxterminal-mixed-zh" --rect $(frame_of $x $y $w $h) "${sources[@]}"
    close_display
fi

# Held out: xterm showing a table of Chinese names and marks and file names in DejaVu Sans Mono at
# 10 points with its
# double-width characters in WenQuanYi Micro Hei Mono, black on a pale grey.
if wanted terminal-xterm-zh; then
    real_display 1280x800 'DejaVu Sans 10'
    xsetroot -solid '#2d3140'
    sources=()
    add_zh_terminal xterm grades 40 60 76 16 'DejaVu Sans Mono' 10 '#111111' '#eeeeee' 2
    "$grab" "$real_held_out/terminal-xterm-zh" --rect $(frame_of $x $y $w $h) "${sources[@]}"
    close_display
fi

# zenity's Chinese form at twice the scale (GDK_SCALE=2, Noto Sans CJK SC at 10 points: 26 px)
# under openbox's title at the screen's own scale, the values pasted in.
if wanted zenity-form-zh-2x; then
    real_display 1920x1080 'Noto Sans CJK SC 10'
    xsetroot -solid '#2d3140'
    sources=()
    GDK_SCALE=2 LANG=zh_CN.UTF-8 LANGUAGE=zh_CN.UTF-8 show_zenity Adwaita 60 60 --forms --title='亲子活动报名表' \
        --text='请填写参加周六亲子活动的信息' --add-entry='孩子姓名' --add-entry='年龄' --add-entry='家长电话' \
        --add-entry='接送时间' --width=520
    paste_text '李雨桐'
    xdotool key Tab
    paste_text '七岁'
    xdotool key Tab
    xdotool type --delay 40 '139 2468 1357'
    xdotool key Tab
    paste_text '下午四点半'
    xdotool key Tab
    sleep 0.5
    add_title '亲子活动报名表' $x $y $w $h
    lines_to "$work/heading.txt" '请填写参加周六亲子活动的信息'
    lines_to "$work/labels.txt" 孩子姓名 年龄 家长电话 接送时间
    lines_to "$work/values.txt" 李雨桐 七岁 '139 2468 1357' 下午四点半
    lines_to "$work/cancel.txt" 取消
    lines_to "$work/ok.txt" 确定
    add_rows 8 16 600 40 60 "$work/heading.txt"
    add_rows 30 90 125 300 40 "$work/labels.txt"
    # The values within their fields' frames.
    add_rows 174 96 314 296 60 "$work/values.txt"
    add_rows $((w - 340)) $((h - 68)) 120 44 60 "$work/cancel.txt"
    add_rows $((w - 170)) $((h - 68)) 130 44 60 "$work/ok.txt"
    "$grab" "$real_out/zenity-form-zh-2x" --rect $(frame_of $x $y $w $h) "${sources[@]}"
    close_display
fi

# Held out: zenity's Chinese list at twice the scale (WenQuanYi Micro Hei at 9 points: 24 px),
# under openbox's title at the screen's own scale, its 4th row selected.
if wanted zenity-list-zh-2x; then
    real_display 1920x1080 'WenQuanYi Micro Hei 9'
    xsetroot -solid '#2d3140'
    sources=()
    GDK_SCALE=2 LANG=zh_CN.UTF-8 LANGUAGE=zh_CN.UTF-8 show_zenity Adwaita 60 60 --list --title='本月待办缴费' \
        --text='请选择要提醒的账单' --column='日期' --column='账单' --column='金额' --width=460 --height=330 \
        '12月3日' '宽带续费' '¥120' '12月8日' '电费（已逾期）' '¥286.40' '12月12日' '物业费滞纳金' '¥35' \
        '12月18日' '孩子七岁生日蛋糕' '¥168' '12月25日' '零钱理财转入' '¥500'
    xdotool key Down Down Down
    sleep 0.5
    add_title '本月待办缴费' $x $y $w $h
    lines_to "$work/text.txt" '请选择要提醒的账单'
    lines_to "$work/rows.txt" '日期 账单 金额' '12月3日 宽带续费 ¥120' '12月8日 电费（已逾期） ¥286.40' \
        '12月12日 物业费滞纳金 ¥35' '12月18日 孩子七岁生日蛋糕 ¥168' '12月25日 零钱理财转入 ¥500'
    lines_to "$work/cancel.txt" 取消
    lines_to "$work/ok.txt" 确定
    add_rows 8 22 $((w - 20)) 40 40 "$work/text.txt"
    add_rows 30 70 $((w - 60)) 260 40 "$work/rows.txt"
    add_rows $((w - 360)) $((h - 72)) 120 50 60 "$work/cancel.txt"
    add_rows $((w - 180)) $((h - 72)) 130 50 60 "$work/ok.txt"
    "$grab" "$real_held_out/zenity-list-zh-2x" --rect $(frame_of $x $y $w $h) "${sources[@]}"
    close_display
fi

# FeatherPad's Preferences (Qt widgets, DejaVu Sans 13 px): a tab bar, a group's title, check
# boxes before their labels (some checked, one indented), a greyed label beside greyed spin boxes,
# a label beside a list's button, a scroll bar and two buttons.
if wanted qt-featherpad-prefs; then
    real_display 1280x800 'DejaVu Sans 10'
    xsetroot -solid '#2d3140'
    sources=()
    make_home en
    lines_to "$home/Documents/todo.txt" 'Renew the passport before March.'
    show_featherpad en_US.UTF-8 40 40 700 500 'DejaVu Sans Mono,10,-1,5,50,0,0,0,0,0' Documents/todo.txt
    xdotool key ctrl+shift+p
    wait_for sh -c "xdotool search --onlyvisible --name '^Preferences\$' >/dev/null 2>&1"
    read -r x y w h <<<"$(place "$(xdotool search --onlyvisible --name '^Preferences$' | head -1)" 60 60)"
    sleep 0.5
    add_title Preferences $x $y $w $h
    lines_to "$work/tabs.txt" 'Window Text Files Shortcuts Syntax Colors'
    lines_to "$work/group.txt" 'Window Settings'
    lines_to "$work/a.txt" 'Remember window size on closing'
    lines_to "$work/b.txt" 'Start with this size: 700 px × 500 px'
    lines_to "$work/c.txt" 'Remember window position on closing' 'Start with side-pane mode'
    lines_to "$work/d.txt" 'Remember splitter position'
    lines_to "$work/e.txt" 'Do not show toolbar' 'Do not show menubar' 'Disable menubar accelerators' \
        'Use system icons where possible' 'Hide search bar by default' 'Use a shared search history' \
        'Always show status bar'
    lines_to "$work/f.txt" 'Show cursor position on status bar'
    lines_to "$work/g.txt" 'Tab position: North'
    lines_to "$work/h.txt" 'Tab navigation wraps around'
    lines_to "$work/help.txt" Help
    lines_to "$work/close.txt" Close
    add_rows 14 16 360 22 20 "$work/tabs.txt"
    add_rows 18 46 200 20 40 "$work/group.txt"
    # The settings, each right of its check box (an indented one's further right), in runs of
    # lines that start alike.
    add_rows 50 76 350 22 40 "$work/a.txt"
    # The greyed label and values stand out from the dialog by less than the usual level.
    sources+=(--contrast 20)
    add_rows 32 104 350 26 40 "$work/b.txt"
    sources+=(--contrast 48)
    add_rows 50 133 350 49 40 "$work/c.txt"
    add_rows 72 187 328 22 40 "$work/d.txt"
    add_rows 50 214 350 184 40 "$work/e.txt"
    add_rows 72 403 328 22 40 "$work/f.txt"
    add_rows 32 429 350 28 40 "$work/g.txt"
    add_rows 50 460 350 20 40 "$work/h.txt"
    add_rows 20 497 64 20 20 "$work/help.txt"
    add_rows 362 497 58 20 20 "$work/close.txt"
    "$grab" "$real_out/qt-featherpad-prefs" --rect $(frame_of $x $y $w $h) "${sources[@]}"
    close_display
fi

# Held out: FeatherPad's Options menu open (Qt): check boxes and icons before the items, their
# shortcuts in a column of their own, separators, an arrow of a submenu, over an empty document.
if wanted qt-featherpad-menu; then
    real_display 1280x800 'DejaVu Sans 10'
    xsetroot -solid '#2d3140'
    sources=()
    make_home en
    : >"$home/Documents/draft.txt"
    show_featherpad en_US.UTF-8 60 60 640 420 'DejaVu Sans Mono,10,-1,5,50,0,0,0,0,0' Documents/draft.txt
    xdotool key alt+o
    sleep 1
    add_title "$home/Documents/draft.txt" $x $y $w $h
    lines_to "$work/menubar.txt" 'File Edit Options Search Help'
    lines_to "$work/menu.txt" 'Line Numbers Ctrl+L' 'Wrap Lines Ctrl+W' 'Auto-Indentation Ctrl+I' \
        'Syntax Highlighting Ctrl+Shift+H' Encoding Font 'Preferences Ctrl+Shift+P'
    lines_to "$work/tab.txt" draft.txt
    lines_to "$work/search.txt" 'Search...'
    lines_to "$work/status.txt" 'Encoding: UTF-8 Lines: 1 Sel. Chars: 0 Words: 0'
    add_rows 4 2 230 22 20 "$work/menubar.txt"
    # The items right of their check boxes and icons, left of the submenu's arrow.
    add_rows 105 22 285 160 40 "$work/menu.txt"
    add_rows 8 66 56 20 20 "$work/tab.txt"
    add_rows 4 $((h - 50)) 200 22 20 "$work/search.txt"
    add_rows 2 $((h - 25)) 350 22 20 "$work/status.txt"
    "$grab" "$real_held_out/qt-featherpad-menu" --rect $(frame_of $x $y $w $h) "${sources[@]}"
    close_display
fi

# FeatherPad in its side-pane mode (Qt): the list of open files, the shown one selected, beside
# the editor's lines (DejaVu Sans Mono 13 px) at the same heights, a filter and a search field.
if wanted qt-featherpad-sidepane; then
    real_display 1280x800 'DejaVu Sans 10'
    xsetroot -solid '#2d3140'
    sources=()
    make_home en
    lines_to "$home/Documents/packing.txt" 'Packing list for the trip to Lisbon' '- passport and boarding passes' \
        '- charger, adapter (type F), 2 cables' '- rain jacket; the small umbrella' '- 3 shirts, 2 trousers, 5 socks' \
        '- book: The Name of the Rose (p. 214)' '- EUR 60 in cash, card PIN 0815 not here!'
    lines_to "$home/Documents/groceries.txt" 'milk, eggs, bread'
    lines_to "$home/Documents/recipes.txt" 'Lentil soup: 250 g lentils'
    lines_to "$home/Documents/todo.txt" 'Renew the passport before March.'
    show_featherpad en_US.UTF-8 60 60 760 440 'DejaVu Sans Mono,10,-1,5,50,0,0,0,0,0' Documents/packing.txt \
        Documents/groceries.txt Documents/recipes.txt Documents/todo.txt
    xdotool key ctrl+alt+p
    sleep 1
    add_title "$home/Documents/packing.txt" $x $y $w $h
    lines_to "$work/menubar.txt" 'File Edit Options Search Help'
    lines_to "$work/files.txt" groceries.txt packing.txt recipes.txt todo.txt
    lines_to "$work/filter.txt" 'Filter...'
    lines_to "$work/search.txt" 'Search...'
    lines_to "$work/status.txt" 'Encoding: UTF-8 Lines: 8 Sel. Chars: 0 Words:'
    add_rows 4 2 230 22 20 "$work/menubar.txt"
    add_rows 2 58 140 70 40 "$work/files.txt"
    add_rows 4 $((h - 52)) 140 22 20 "$work/filter.txt"
    add_rows 156 60 $((w - 170)) 300 40 "$home/Documents/packing.txt"
    add_rows 158 $((h - 52)) 200 22 20 "$work/search.txt"
    add_rows 2 $((h - 25)) 290 22 20 "$work/status.txt"
    "$grab" "$real_out/qt-featherpad-sidepane" --rect $(frame_of $x $y $w $h) "${sources[@]}"
    close_display
fi

# A desktop at twice the scale (GDK_SCALE=2, no compositor), grabbed down to its two windows side
# by side: lxterminal listing Chinese file names in WenQuanYi Micro Hei Mono (2 x 13 px) and
# mousepad with Chinese notes in Noto Sans CJK SC (2 x 13 px), their lines at like heights.
if wanted desktop-2x-zh; then
    real_display 2560x1440 'DejaVu Sans 10'
    xsetroot -solid '#1f232b'
    steady_caret
    sources=()
    make_home zh
    GDK_SCALE=2 add_zh_terminal lxterminal listing 40 60 62 16 'WenQuanYi Micro Hei Mono' 10 '#d3d7cf' '#1e1e1e' 4
    read -r left top <<<"$((x - 1)) $((y - 21))"
    lines_to "$home/文档/周末计划.txt" '周末计划' \
        '周六：七点半起床，带孩子去公园' \
        '中午：凭会员卡在商场吃饭' \
        '下午：给自行车打气，打气筒在阳台' \
        '晚上：整理发票文件夹，核对预算表' \
        '周日：还图书馆的书，已经逾期两天' \
        '备注：零钱包放在门口抽屉'
    GDK_SCALE=2 open_mousepad "$home/文档/周末计划.txt" $((x + w + 8)) 60 960 620 '' 'Noto Sans CJK SC 10'
    add_title "$home/文档/周末计划.txt - Mousepad" $x $y $w $h
    lines_to "$work/menu.txt" 'File Edit Search View Document Help'
    lines_to "$work/root.txt" 'Warning: you are using the root account. You may harm your system.'
    add_rows 8 4 720 44 40 "$work/menu.txt"
    add_rows 12 52 $((w - 24)) 40 80 "$work/root.txt"
    add_rows 4 100 $((w - 40)) $((h - 108)) 80 "$home/文档/周末计划.txt"
    "$grab" "$real_out/desktop-2x-zh" --rect "$left" "$top" $((x + w + 1 - left)) $((y + h + 5 - top)) "${sources[@]}"
    close_display
fi

# fluid (FLTK's designer) with a small dialog of its own: its menu with underlined letters, the
# tree of the dialog's widgets (triangles and icons before their types, the names in bold), and
# beside it the dialog as designed (labels right-aligned before their fields, a check box,
# buttons, one with an icon). The widget bin stays outside the picture.
if wanted fltk-fluid; then
    real_display 1280x800 'DejaVu Sans 10'
    xsetroot -solid '#2d3140'
    sources=()
    make_home en
    cat >"$home/Documents/labels.fl" <<'FLUID'
# data file for the Fltk User Interface Designer (fluid)
version 1.0308
header_name {.h}
code_name {.cxx}
Function {make_window()} {open
} {
  Fl_Window window {
    label {Print labels} open
    xywh {100 100 360 220} type Double visible
  } {
    Fl_Input name_input {
      label {Name:}
      xywh {90 20 250 25}
    }
    Fl_Input copies_input {
      label {Copies:}
      xywh {90 55 80 25}
    }
    Fl_Check_Button border_check {
      label {Print a border}
      xywh {90 90 150 25} down_box DOWN_BOX
    }
    Fl_Button cancel_button {
      label Cancel
      xywh {160 180 85 25}
    }
    Fl_Return_Button print_button {
      label Print
      xywh {255 180 85 25}
    }
  }
}
FLUID
    (cd "$home" && HOME=$home exec fluid "$home/Documents/labels.fl") >>"$work/programs.log" 2>&1 &
    pids+=($!)
    wait_for sh -c "xdotool search --onlyvisible --name '^Print labels\$' >/dev/null 2>&1"
    designer=$(xdotool search --onlyvisible --name '^labels.fl$' | head -1)
    dialog=$(xdotool search --onlyvisible --name '^Print labels$' | head -1)
    xdotool windowmove --sync "$(xdotool search --onlyvisible --name '^Widget Bin$' | head -1)" 40 600
    xdotool windowsize --sync "$designer" 330 220
    read -r x y w h <<<"$(place "$dialog" 380 40)"
    lines_to "$work/labels.txt" Name: Copies:
    lines_to "$work/field.txt" 'Text Input'
    lines_to "$work/check.txt" 'Print a border'
    lines_to "$work/cancel.txt" Cancel
    lines_to "$work/print.txt" Print
    read -r dx dy dw dh <<<"$x $y $w $h"
    read -r x y w h <<<"$(place "$designer" 40 40)"
    xdotool windowactivate --sync "$designer"
    sleep 0.5
    add_title labels.fl $x $y $w $h
    lines_to "$work/menu.txt" 'File Edit New Layout Shell Help'
    lines_to "$work/function.txt" 'make_window()'
    lines_to "$work/window.txt" 'Double_Window window'
    lines_to "$work/widgets.txt" 'Input name_input' 'Input copies_input' 'Check_Button border_check' \
        'Button cancel_button' 'Return_Button print_button'
    add_rows 4 1 300 22 20 "$work/menu.txt"
    # The tree's rows right of their icons, in runs of like indentation.
    add_rows 33 24 200 18 40 "$work/function.txt"
    add_rows 45 43 250 18 40 "$work/window.txt"
    add_rows 57 62 260 96 40 "$work/widgets.txt"
    read -r left top <<<"$((x - 1)) $((y - 21))"
    read -r x y w h <<<"$dx $dy $dw $dh"
    add_title 'Print labels' $x $y $w $h
    add_rows 20 20 68 58 40 "$work/labels.txt"
    # The fields' texts within their frames.
    add_rows 93 23 244 20 40 "$work/field.txt"
    add_rows 93 58 74 20 40 "$work/field.txt"
    add_rows 107 90 200 22 40 "$work/check.txt"
    add_rows 164 183 76 19 40 "$work/cancel.txt"
    # Print left of its icon.
    add_rows 262 183 52 19 40 "$work/print.txt"
    "$grab" "$real_out/fltk-fluid" --rect "$left" "$top" $((x + w + 1 - left)) $((y + h + 5 - top)) "${sources[@]}"
    close_display
fi

# Held out: a desktop (1920x1080, Nimbus Sans 10) grabbed down to two windows side by side: the
# GTK file chooser in the pictures, its 2nd row selected, and xterm showing cp(1) in Liberation
# Mono, their lines at like heights.
if wanted desktop-1080-panes; then
    real_display 1920x1080 'Nimbus Sans 10'
    xsetroot -solid '#3b4252'
    sources=()
    make_home en
    make_files Pictures 'Holiday 2024:dir:2024-08-30' 'Scans:dir:2024-02-14' 'birthday cake.jpg:412000:2024-06-01' \
        'boarding pass.png:96400:2024-08-12' 'garden plan.svg:18200:2024-04-05' 'receipt 0417.jpg:233100:2024-04-17' \
        'Window frame (before).jpg:1830000:2024-09-21'
    show_chooser Adwaita en_US.UTF-8 40 60 720 440 --title='Attach a picture' --filename="$home/Pictures/"
    xdotool key Down
    sleep 0.5
    read -r left top <<<"$((x - 1)) $((y - 21))"
    add_title 'Attach a picture' $x $y $w $h
    lines_to "$work/side.txt" Recent Home Desktop Documents Downloads Music Pictures Videos 'Other Locations'
    lines_to "$work/path.txt" 'ada Pictures'
    lines_to "$work/header.txt" 'Name Size Type Modified'
    lines_to "$work/rows.txt" 'Holiday 2024 30 Aug 2024' 'Scans 14 Feb 2024' 'birthday cake.jpg 412.0 kB Image 1 Jun 2024' \
        'boarding pass.png 96.4 kB Image 12 Aug 2024' 'garden plan.svg 18.2 kB Image 5 Apr 2024' \
        'receipt 0417.jpg 233.1 kB Image 17 Apr 2024' 'Window frame (before).jpg 1.8 MB Image 21 Sep 2024'
    add_gtk_chooser_lines Cancel OK
    add_man_page cp 'Liberation Mono' 10 '#1a1a1a' '#ffffff' $((x + w + 6)) 60 80 28 0
    "$grab" "$real_held_out/desktop-1080-panes" --rect "$left" "$top" $((x + w + 1 - left)) $((y + h + 5 - top)) \
        "${sources[@]}"
    close_display
fi

# The GTK file chooser in Chinese in small print (WenQuanYi Micro Hei at 8.5 points: 11 px) in the
# pictures, its 6th row selected.
if wanted chooser-gtk-zh-small; then
    real_display 1280x800 'WenQuanYi Micro Hei 8.5'
    xsetroot -solid '#2d3140'
    sources=()
    make_home zh
    make_files 图片 '春节:dir:2024-02-12' '证件照:dir:2023-12-05' '女儿三岁生日 1.jpg:286000:2024-06-01' \
        '女儿三岁生日 2.jpg:301500:2024-06-01' '发票凭证 十月.png:84200:2024-10-31' '家长会座位表.png:45100:2024-10-08' \
        '零件夹具草图.svg:12800:2024-05-19' '逾期罚单照片.jpg:198700:2024-09-02' '预算表截图.png:73400:2024-11-20'
    show_chooser Adwaita zh_CN.UTF-8 60 60 700 420 --title='选择照片' --filename="$home/图片/"
    xdotool key Down Down Down Down Down
    sleep 0.5
    add_title '选择照片' $x $y $w $h
    lines_to "$work/side.txt" 最近使用 主目录 桌面 视频 图片 文档 下载 音乐 其他位置
    lines_to "$work/path.txt" 'ada 图片'
    lines_to "$work/header.txt" '名称 大小 数据类型 修改日期'
    lines_to "$work/rows.txt" '春节 12 2月 2024' '证件照 5 12月 2023' '发票凭证 十月.png 84.2 kB 图像 31 10月 2024' \
        '家长会座位表.png 45.1 kB 图像 8 10月 2024' '零件夹具草图.svg 12.8 kB 图像 19 5月 2024' \
        '女儿三岁生日 1.jpg 286.0 kB 图像 1 6月 2024' '女儿三岁生日 2.jpg 301.5 kB 图像 1 6月 2024' \
        '逾期罚单照片.jpg 198.7 kB 图像 2 9月 2024' '预算表截图.png 73.4 kB 图像 20 11月 2024'
    add_gtk_chooser_lines '取消(C)' '确定(O)'
    "$grab" "$real_out/chooser-gtk-zh-small" --rect $(frame_of $x $y $w $h) "${sources[@]}"
    close_display
fi

# Held out: find(1) a screen down in FreeMono at 11 points, pale grey on a dark blue: options in
# bold, thin strokes.
if wanted manpage-find-freemono; then
    real_display 1280x800 'DejaVu Sans 10'
    xsetroot -solid '#2d3140'
    sources=()
    add_man_page find FreeMono 11 '#e8e8e8' '#1d2b3a' 40 40 88 38 1
    "$grab" "$real_held_out/manpage-find-freemono" --rect $(frame_of $x $y $w $h) "${sources[@]}"
    close_display
fi

# Held out: mlterm listing Chinese file names with sizes and ISO dates, grep's matches and stat's
# sizes, in Noto Sans Mono with Noto Sans Mono CJK SC for the double-width characters (15 px),
# pale on a dark grey.
if wanted terminal-mlterm-zh; then
    real_display 1280x800 'DejaVu Sans 10'
    xsetroot -solid '#2d3140'
    sources=()
    add_zh_terminal mlterm details 40 60 80 20 'Noto Sans Mono' 15 '#dcdccc' '#2b2b2b' 2
    "$grab" "$real_held_out/terminal-mlterm-zh" --rect $(frame_of $x $y $w $h) "${sources[@]}"
    close_display
fi

# Held out: Geany (GTK) in Chinese with deployment notes of Chinese among commands, paths, an
# address and numbers: its Chinese menu, a tool bar of icons, the tab beside its close button, the
# editor (its current line tinted, the long-line marker) and the status bar's message.
if wanted editor-geany-zh; then
    real_display 1280x800 'Noto Sans CJK SC 10'
    xsetroot -solid '#2d3140'
    steady_caret
    sources=()
    make_home zh
    mkdir -p "$XDG_CONFIG_HOME/geany"
    printf '[geany]\nsidebar_visible=false\nmsgwindow_visible=false\nshow_linenumber_margin=false\nshow_markers_margin=false\npref_main_load_session=false\n\n[VTE]\nload_vte=false\n' \
        >"$XDG_CONFIG_HOME/geany/geany.conf"
    lines_to "$home/文档/部署笔记.md" '# 服务器部署笔记' \
        '1. 登录：ssh ada@10.0.8.15 -p 2222' \
        '2. 备份数据库到 /srv/backup/2024-12-01.sql' \
        '3. 解压新版本：tar -xzf larkspool-0.3.1.tar.gz' \
        '4. 修改配置 config.json 里的端口为 8443' \
        '5. 重启服务：sudo systemctl restart larkspool' \
        '6. 检查日志，错误不超过 3 条即可' \
        '注意：周五 18:00 以后不要上线！'
    (cd "$home" && HOME=$home LANG=zh_CN.UTF-8 LANGUAGE=zh_CN.UTF-8 \
        exec geany -c "$XDG_CONFIG_HOME/geany" --no-session "$home/文档/部署笔记.md") >>"$work/programs.log" 2>&1 &
    pids+=($!)
    id=$(last_window)
    xdotool windowsize --sync "$id" 760 440 >/dev/null 2>&1 || true
    read -r x y w h <<<"$(place "$id" 60 60)"
    sleep 2
    add_title "部署笔记.md - $home/文档 - Geany" $x $y $w $h
    # The menu's labels as its Chinese translation gives them, their mnemonics in brackets.
    lines_to "$work/menu.txt" '文件(F) 编辑(E) 搜索(S) 查看(V) 文档(D) 项目(P) 生成(B) 工具(T) 帮助(H)'
    lines_to "$work/tab.txt" 部署笔记.md
    lines_to "$work/status.txt" '这是 Geany 1.38。'
    add_rows 4 3 600 22 20 "$work/menu.txt"
    # The tab's name left of its close button.
    add_rows 16 96 94 22 20 "$work/tab.txt"
    add_rows 10 125 500 162 40 "$home/文档/部署笔记.md"
    add_rows 8 405 300 26 20 "$work/status.txt"
    "$grab" "$real_held_out/editor-geany-zh" --rect $(frame_of $x $y $w $h) "${sources[@]}"
    close_display
fi

# Held out: the options of TigerVNC's viewer (FLTK) over its connection dialog, apart from it: a
# row of tabs, a check box, two groups side by side of greyed radio buttons under greyed headings,
# check boxes before their labels, greyed numbers in greyed fields beside greyed labels, and two
# buttons, one with an icon.
if wanted fltk-vncviewer-options; then
    real_display 1280x800 'DejaVu Sans 10'
    xsetroot -solid '#2d3140'
    sources=()
    (HOME=$work exec vncviewer) >>"$work/programs.log" 2>&1 &
    pids+=($!)
    read -r x y w h <<<"$(place "$(last_window)" 60 60)"
    # Its Options... button.
    xdotool mousemove $((x + 67)) $((y + 78)) click 1
    wait_for sh -c "xdotool search --onlyvisible --name 'Connection Options' >/dev/null 2>&1"
    read -r x y w h <<<"$(place "$(xdotool search --onlyvisible --name 'Connection Options' | head -1)" 560 60)"
    xdotool mousemove 1200 700
    sleep 0.5
    add_title 'VNC Viewer: Connection Options' $x $y $w $h
    lines_to "$work/tabs.txt" 'Compression Security Input Screen Misc.'
    lines_to "$work/auto.txt" 'Auto select'
    lines_to "$work/encoding.txt" 'Preferred encoding'
    lines_to "$work/encodings.txt" Tight ZRLE Hextile Raw
    lines_to "$work/colour.txt" 'Color level'
    lines_to "$work/colours.txt" Full Medium Low 'Very low'
    lines_to "$work/custom.txt" 'Custom compression level:'
    lines_to "$work/level.txt" 2
    lines_to "$work/level-label.txt" 'level (0=fast, 9=best)'
    lines_to "$work/jpeg.txt" 'Allow JPEG compression:'
    lines_to "$work/quality.txt" 8
    lines_to "$work/quality-label.txt" 'quality (0=poor, 9=best)'
    lines_to "$work/cancel.txt" Cancel
    lines_to "$work/ok.txt" OK
    # The tabs' labels between their borders.
    add_rows 10 14 312 22 15 "$work/tabs.txt"
    # Each label right of its check box or radio button (the first one's within the dotted
    # rectangle of the focus); the groups' headings above their frames.
    add_rows 36 50 120 20 15 "$work/auto.txt"
    sources+=(--contrast 20)
    add_rows 14 75 180 17 20 "$work/encoding.txt"
    add_rows 48 104 150 96 40 "$work/encodings.txt"
    add_rows 228 75 190 17 20 "$work/colour.txt"
    add_rows 258 104 150 96 40 "$work/colours.txt"
    sources+=(--contrast 48)
    add_rows 36 222 240 20 20 "$work/custom.txt"
    sources+=(--contrast 20)
    # The numbers within their fields' frames.
    add_rows 42 250 20 20 20 "$work/level.txt"
    add_rows 66 248 200 24 20 "$work/level-label.txt"
    sources+=(--contrast 48)
    add_rows 36 282 240 20 20 "$work/jpeg.txt"
    sources+=(--contrast 20)
    add_rows 42 310 20 20 20 "$work/quality.txt"
    add_rows 66 308 220 24 20 "$work/quality-label.txt"
    sources+=(--contrast 48)
    add_rows 204 416 106 20 20 "$work/cancel.txt"
    # OK left of its icon.
    add_rows 330 416 70 20 20 "$work/ok.txt"
    "$grab" "$real_held_out/fltk-vncviewer-options" --rect $(frame_of $x $y $w $h) "${sources[@]}"
    close_display
fi

# Held out: the Interface page of qt5ct (Qt) in Chinese, as its own translation gives its labels:
# a row of tabs, labels before spin boxes and lists of choices (four of them greyed), check boxes
# before their labels (some of them in their third state), the version and three buttons.
if wanted qt-qt5ct-zh; then
    real_display 1280x800 'DejaVu Sans 10'
    xsetroot -solid '#2d3140'
    sources=()
    # Run as Qt programs run once qt5ct is set up: with its platform theme.
    (LANG=zh_CN.UTF-8 LANGUAGE=zh_CN.UTF-8 QT_QPA_PLATFORMTHEME=qt5ct exec qt5ct) >>"$work/programs.log" 2>&1 &
    pids+=($!)
    read -r x y w h <<<"$(place "$(last_window)" 60 60)"
    # The tab of the page.
    xdotool mousemove $((x + 234)) $((y + 23)) click 1
    xdotool mousemove 1200 760
    sleep 1
    add_title 'Qt5 配置工具' $x $y $w $h
    lines_to "$work/tabs.txt" '外观 字体 图标主题 界面 样式表 Troubleshooting'
    lines_to "$work/labels-1.txt" 双击间隔： 光标闪烁间隔：
    lines_to "$work/values-1.txt" 400毫秒 1000毫秒
    lines_to "$work/checks-1.txt" 单击激活项目 启用GUI效果
    lines_to "$work/labels-2.txt" 菜单效果： 下拉框效果： 提示效果： 工具箱效果： 对话框按钮布局： 键盘方案：
    lines_to "$work/values-2.txt" 禁用 禁用 禁用 禁用 Windows X11
    lines_to "$work/checks-2.txt" 有图标的对话框按钮 有图标的菜单 在右键菜单显示快捷方式 显示快捷方式下划线
    lines_to "$work/labels-3.txt" 工具栏按钮风格： 鼠标滚轮滚动行数：
    lines_to "$work/values-3.txt" 跟随应用程序风格 3
    lines_to "$work/version.txt" 版本：1.5
    lines_to "$work/ok.txt" OK
    lines_to "$work/cancel.txt" Cancel
    lines_to "$work/apply.txt" Apply
    # The tabs' labels between their borders.
    add_rows 10 12 480 22 18 "$work/tabs.txt"
    # The form's labels, the values within their fields' frames (left of their arrows) and the
    # check boxes' labels right of them, in runs of one kind.
    add_rows 14 48 150 58 40 "$work/labels-1.txt"
    add_rows 170 48 129 58 40 "$work/values-1.txt"
    add_rows 34 116 150 60 40 "$work/checks-1.txt"
    add_rows 14 186 150 190 40 "$work/labels-2.txt"
    add_rows 170 186 129 190 40 "$work/values-2.txt"
    add_rows 34 386 200 136 40 "$work/checks-2.txt"
    add_rows 14 528 150 70 40 "$work/labels-3.txt"
    add_rows 170 528 129 70 40 "$work/values-3.txt"
    add_rows 4 610 150 28 20 "$work/version.txt"
    # The buttons' texts within their frames.
    add_rows 480 611 72 22 20 "$work/ok.txt"
    add_rows 566 611 74 22 20 "$work/cancel.txt"
    add_rows 652 611 74 22 20 "$work/apply.txt"
    "$grab" "$real_held_out/qt-qt5ct-zh" --rect $(frame_of $x $y $w $h) "${sources[@]}"
    close_display
fi

# Held out: a form of yad (GTK) in a dark theme (Adwaita:dark, DejaVu Sans 13 px): a text above
# labels beside an entry (its text selected), spin boxes and a list of choices, two check boxes
# before their labels (one checked) and two buttons.
if wanted yad-form-dark; then
    real_display 1280x800 'DejaVu Sans 10'
    xsetroot -solid '#2d3140'
    sources=()
    GTK_THEME=Adwaita:dark yad --form --title='Backup settings' --text='Choose what to keep and where it goes' \
        --field='Destination' --field='Keep copies:NUM' --field='Compression:CB' --field='Include hidden files:CHK' \
        --field='Verify after writing:CHK' --field='Skip files larger than (MB):NUM' \
        '/media/ada/backup' '7!1..30!1' 'gzip!^zstd!none' TRUE FALSE '500!10..4000!10' --width=440 \
        >>"$work/programs.log" 2>&1 &
    pids+=($!)
    id=$(last_window)
    read -r x y w h <<<"$(place "$id" 60 60)"
    xdotool windowactivate --sync "$id" >/dev/null 2>&1 || true
    sleep 1
    add_title 'Backup settings' $x $y $w $h
    lines_to "$work/text.txt" 'Choose what to keep and where it goes'
    lines_to "$work/labels-1.txt" Destination 'Keep copies' Compression
    lines_to "$work/values-1.txt" /media/ada/backup 7 zstd
    lines_to "$work/checks.txt" 'Include hidden files' 'Verify after writing'
    lines_to "$work/labels-2.txt" 'Skip files larger than (MB)'
    lines_to "$work/values-2.txt" 500
    lines_to "$work/cancel.txt" Cancel
    lines_to "$work/ok.txt" OK
    add_rows 0 1 430 21 20 "$work/text.txt"
    # The labels, then the values within their fields (left of the spin boxes' buttons and the
    # list's arrow), the check boxes' labels right of them.
    add_rows 0 28 170 102 40 "$work/labels-1.txt"
    add_rows 180 28 182 102 40 "$work/values-1.txt"
    add_rows 25 138 200 54 40 "$work/checks.txt"
    add_rows 0 198 175 28 40 "$work/labels-2.txt"
    add_rows 180 198 182 28 40 "$work/values-2.txt"
    add_rows 266 238 76 24 20 "$work/cancel.txt"
    add_rows 357 238 74 24 20 "$work/ok.txt"
    "$grab" "$real_held_out/yad-form-dark" --rect $(frame_of $x $y $w $h) "${sources[@]}"
    close_display
fi

# Held out: the GTK file chooser saving a file, at twice the scale (GDK_SCALE=2, DejaVu Sans at 10
# points: 26 px) under openbox's title at the screen's own scale, in the music: the name's field
# (the name selected without its extension), the side bar (Music selected), the path bar with its
# arrows, a button of an icon, and the list's rows after their icons.
if wanted chooser-gtk-save-2x; then
    real_display 2560x1440 'DejaVu Sans 10'
    xsetroot -solid '#2d3140'
    sources=()
    make_home en
    make_files Music 'Live recordings:dir:2024-03-09' 'Podcasts:dir:2024-10-21' \
        'choir rehearsal 12-05.ogg:4812000:2024-12-05' 'interview with Dr. Okafor.mp3:23110000:2024-09-14' \
        'lyrics - Autumn Road.txt:1840:2024-10-02' 'playlist (road trip).m3u:612:2024-07-19' \
        'voice memo 0931.m4a:702300:2024-11-28'
    GDK_SCALE=2 show_chooser Adwaita en_US.UTF-8 40 40 1640 1040 --save --title='Save the recording as' \
        --filename="$home/Music/rehearsal notes.txt"
    add_title 'Save the recording as' $x $y $w $h
    lines_to "$work/label.txt" Name:
    lines_to "$work/name.txt" 'rehearsal notes.txt'
    lines_to "$work/side.txt" Home Desktop Documents Downloads Music Pictures Videos 'Other Locations'
    lines_to "$work/path.txt" 'ada Music'
    lines_to "$work/header.txt" 'Name Size Type Modified'
    lines_to "$work/rows.txt" 'Live recordings 9 Mar 2024' 'Podcasts 21 Oct 2024' \
        'choir rehearsal 12-05.ogg 4.8 MB Audio 5 Dec 2024' 'interview with Dr. Okafor.mp3 23.1 MB Audio 14 Sep 2024' \
        'lyrics - Autumn Road.txt 1.8 kB Text 2 Oct 2024' 'playlist (road trip).m3u 612 bytes Audio 19 Jul 2024' \
        'voice memo 0931.m4a 702.3 kB Audio 28 Nov 2024'
    lines_to "$work/cancel.txt" Cancel
    lines_to "$work/ok.txt" OK
    add_rows 10 30 110 44 40 "$work/label.txt"
    # The name within its field's frame.
    add_rows 140 28 500 50 40 "$work/name.txt"
    # The places right of their icons, left of the side bar's edge.
    add_rows 70 130 235 600 60 "$work/side.txt"
    # The path bar's buttons' names between its arrows, right of the home's icon.
    add_rows 431 124 190 58 40 "$work/path.txt"
    add_rows 323 202 1296 44 30 "$work/header.txt"
    add_rows 372 252 1260 370 28 "$work/rows.txt"
    add_rows 1286 968 150 50 40 "$work/cancel.txt"
    add_rows 1468 968 150 50 40 "$work/ok.txt"
    "$grab" "$real_held_out/chooser-gtk-save-2x" --rect $(frame_of $x $y $w $h) "${sources[@]}"
    close_display
fi

# mlterm at X Y, COLUMNS x ROWS, in FONT at SIZE pixels (two pixels between its rows), FOREGROUND
# on BACKGROUND, running the
# terminal SESSION of capture-text-screenshots.sh; its title and its lines (the session's output
# without its colours, the lines of its last ROWS rows that are not blank) become sources of
# grab_text_fixture. Sets x y w h to its client rectangle.
add_mlterm_session() { # SESSION X Y COLUMNS ROWS FONT SIZE FOREGROUND BACKGROUND
    make_project
    (session "$1") 2>&1 | sed 's/\x1b\[[0-9;]*[mK]//g' | tail -n "$5" >"$work/mlterm-$1.txt"
    # Its cursor hidden, as the Chinese sessions hide it: a box round the last row's end that
    # touches the row above.
    { declare -f make_project session; echo "work=$work; make_project; session $1; printf '\\e[?25l'; sleep 600"; } \
        >"$work/mlterm-$1.sh"
    mkdir -p "$work/mlterm/.mlterm"
    printf 'DEFAULT=%s\nISO10646_UCS4_1=%s\n' "$6" "$6" >"$work/mlterm/.mlterm/aafont"
    HOME=$work/mlterm mlterm --type=xft --fontsize="$7" --fg="$8" --bg="$9" --geometry="$4x$5" --sbmod=none \
        --lsp=2 --blink=false --title='dev@workstation: ~/larkspool' -e bash "$work/mlterm-$1.sh" >>"$work/programs.log" 2>&1 &
    pids+=($!)
    read -r x y w h <<<"$(place "$(last_window)" "$2" "$3")"
    sleep 1 # the session's commands run
    add_title 'dev@workstation: ~/larkspool' $x $y $w $h
    add_rows 2 2 $((w - 4)) $((h - 4)) 40 "$work/mlterm-$1.txt"
}

# Held out: a whole desktop (1920x1080, no compositor) of two programs side by side in dark
# colours: mlterm with a listing and a compiler's errors and warning (DejaVu Sans Mono 14 px) and
# Geany (GTK, Adwaita:dark) showing the C file the compiler read, their lines at like heights.
if wanted desktop-1080-dark-pair; then
    real_display 1920x1080 'DejaVu Sans 10'
    xsetroot -solid '#1f232b'
    steady_caret
    sources=()
    make_home en
    add_mlterm_session build 20 40 100 30 'DejaVu Sans Mono' 14 '#d8dee9' '#20242c'
    mkdir -p "$home/Projects/larkspool/src" "$XDG_CONFIG_HOME/geany"
    cp "$work/larkspool/src/store.c" "$home/Projects/larkspool/src/store.c"
    printf '[geany]\nsidebar_visible=false\nmsgwindow_visible=false\nshow_linenumber_margin=false\nshow_markers_margin=false\nuse_folding=false\npref_main_load_session=false\n\n[VTE]\nload_vte=false\n' \
        >"$XDG_CONFIG_HOME/geany/geany.conf"
    (cd "$home" && HOME=$home LANG=en_US.UTF-8 GTK_THEME=Adwaita:dark \
        exec geany -c "$XDG_CONFIG_HOME/geany" --no-session "$home/Projects/larkspool/src/store.c") \
        >>"$work/programs.log" 2>&1 &
    pids+=($!)
    id=$(last_window)
    xdotool windowsize --sync "$id" 820 560 >/dev/null 2>&1 || true
    read -r x y w h <<<"$(place "$id" $((x + w + 12)) 40)"
    sleep 2
    add_title "store.c - $home/Projects/larkspool/src - Geany" $x $y $w $h
    lines_to "$work/menu.txt" 'File Edit Search View Document Project Build Tools Help'
    lines_to "$work/tab.txt" store.c
    lines_to "$work/status.txt" 'This is Geany 1.38.'
    add_rows 4 3 520 22 20 "$work/menu.txt"
    # The tab's name left of its close button.
    add_rows 16 90 60 26 20 "$work/tab.txt"
    # The code from the editor's left edge (no margin is shown).
    add_rows 0 118 560 380 40 "$home/Projects/larkspool/src/store.c"
    add_rows 8 $((h - 35)) 300 26 20 "$work/status.txt"
    "$grab" "$real_held_out/desktop-1080-dark-pair" "${sources[@]}"
    close_display
fi

# Held out: Xfe (FOX) browsing the downloads in one panel: its menu with underlined letters, a
# tool bar of icons with one labelled button, the location's field, the path's buttons (the last
# pressed), the list's header and rows in tinted stripes after their icons, and the status bar.
if wanted files-xfe-downloads; then
    real_display 1280x800 'DejaVu Sans 10'
    xsetroot -solid '#2d3140'
    sources=()
    make_home en
    make_files Downloads 'Receipts:dir:2024-05-02' 'backup-photos.tar.gz:5210000:2024-08-11' \
        'budget 2024.ods:24000:2024-03-02' 'lease.pdf:130000:2023-09-01' 'notes.txt:2210:2024-10-07' \
        'screenshot 2024-06-30.png:412000:2024-06-30' 'trip.md:630:2024-07-19'
    touch -d '2024-02-01 09:00' "$home"
    # No warning to root; the list's columns wide enough for their texts.
    mkdir -p "$XDG_CONFIG_HOME/xfe"
    printf '[OPTIONS]\nroot_warn=0\n\n[LEFT PANEL]\nname_size=210\nsize_size=70\ntype_size=190\next_size=80\n' \
        >"$XDG_CONFIG_HOME/xfe/xferc"
    (cd "$home" && HOME=$home exec xfe --panel 1 "$home/Downloads") >>"$work/programs.log" 2>&1 &
    pids+=($!)
    # Xfe's window has no process id of its own: it is found by its class.
    wait_for sh -c "xdotool search --onlyvisible --class Xfe >/dev/null 2>&1"
    id=$(xdotool search --onlyvisible --class Xfe | head -1)
    xdotool windowsize --sync "$id" 1120 480 >/dev/null 2>&1 || true
    read -r x y w h <<<"$(place "$id" 40 40)"
    sleep 2
    add_title "Xfe (root) - $home/Downloads" $x $y $w $h
    lines_to "$work/menu.txt" 'File Edit View Bookmarks Panel Tools Trash Help'
    lines_to "$work/search.txt" Search
    lines_to "$work/location.txt" Location:
    lines_to "$work/field.txt" "$home/Downloads"
    lines_to "$work/path.txt" '/ tmp larkspool-capture ada Downloads'
    lines_to "$work/header.txt" 'Name Size Type Extension Modified date User Group'
    lines_to "$work/rows.txt" '.. Folder 02/01/24 09:00:00 root root' 'Receipts Folder 05/02/24 10:15:00 root root' \
        'backup-photos.tar.gz 5.2 MB Gzipped Tar tar.gz 08/11/24 10:15:00 root root' \
        'budget 2024.ods 24 kB OpenDocument Spreadsheet ods 03/02/24 10:15:00 root root' \
        'lease.pdf 130 kB PDF Document pdf 09/01/23 10:15:00 root root' \
        'notes.txt 2.2 kB Plain Text txt 10/07/24 10:15:00 root root' \
        'screenshot 2024-06-30.png 412 kB PNG Image png 06/30/24 10:15:00 root root' \
        'trip.md 630 bytes Markdown Document md 07/19/24 10:15:00 root root'
    lines_to "$work/status.txt" '8 items (2 folders, 6 files)'
    add_rows 4 2 460 24 20 "$work/menu.txt"
    # The tool bar's button right of its icon.
    add_rows 660 30 60 22 20 "$work/search.txt"
    add_rows 14 60 70 24 20 "$work/location.txt"
    # The location within its field's frame.
    add_rows 89 62 540 20 20 "$work/field.txt"
    # The path's buttons and the header's cells between their borders.
    add_rows 2 93 360 17 15 "$work/path.txt"
    add_rows 2 116 1100 20 15 "$work/header.txt"
    # The rows right of their icons.
    add_rows 23 140 1080 166 40 "$work/rows.txt"
    # The status right of its icons.
    add_rows 82 452 200 22 20 "$work/status.txt"
    "$grab" "$real_held_out/files-xfe-downloads" --rect $(frame_of $x $y $w $h) "${sources[@]}"
    close_display
fi

# Held out: L3afpad (GTK) in Chinese at twice the scale (GDK_SCALE=2, Noto Sans CJK SC at 10
# points) in a dark theme (Adwaita:dark), under openbox's title at the screen's own scale: its
# Chinese menu and moving notes of Chinese among times, a number plate, an order number, a price
# and an address, one line selected.
if wanted editor-l3afpad-zh-2x; then
    real_display 2560x1440 'Noto Sans CJK SC 10'
    xsetroot -solid '#2d3140'
    steady_caret
    sources=()
    make_home zh
    lines_to "$home/文档/搬家清单.txt" '搬家清单（12 月 21 日 周六）' \
        '08:30 搬家公司到楼下，车牌 沪A·3K729' \
        '客厅：沙发、电视柜、书架（拆成 3 块）' \
        '厨房：冰箱提前一晚断电，微波炉装原箱' \
        '网络：宽带迁移单号 BB-2024-11873' \
        '钥匙交给物业，押金 ¥2,000 凭收据退还' \
        '新地址：滨江路 88 弄 5 号 602 室'
    (cd "$home" && HOME=$home LANG=zh_CN.UTF-8 LANGUAGE=zh_CN.UTF-8 GDK_SCALE=2 GTK_THEME=Adwaita:dark \
        exec l3afpad "$home/文档/搬家清单.txt") >>"$work/programs.log" 2>&1 &
    pids+=($!)
    id=$(last_window)
    xdotool windowsize --sync "$id" 1300 760 >/dev/null 2>&1 || true
    read -r x y w h <<<"$(place "$id" 40 40)"
    # The fifth line selected.
    xdotool key ctrl+Home Down Down Down Down shift+End
    sleep 1.5
    add_title 搬家清单.txt $x $y $w $h
    # The menu's labels as its Chinese translation gives them, their mnemonics in brackets.
    lines_to "$work/menu.txt" '文件(F) 编辑(E) 搜索(S) 选项(O) 帮助(H)'
    add_rows 8 10 640 40 40 "$work/menu.txt"
    add_rows 4 62 1200 400 80 "$home/文档/搬家清单.txt"
    "$grab" "$real_held_out/editor-l3afpad-zh-2x" --rect $(frame_of $x $y $w $h) "${sources[@]}"
    close_display
fi

# dillo (FLTK) with an order form: radio buttons before their words in a row and in a column
# (one chosen), check boxes before words that start with round and pointed letters (some
# ticked), a drop-down list, buttons and a sentence below.
if wanted fltk-dillo-choices; then
    real_display 1280x800 'DejaVu Sans 10'
    xsetroot -solid '#2d3140'
    sources=()
    make_home en
    show_dillo cake-order.html 40 40 760 440 'DejaVu Sans'
    add_dillo_chrome cake-order.html 'Cake order'
    lines_to "$work/heading.txt" 'Order a birthday cake'
    lines_to "$work/labels.txt" Size Sponge Extras Pick-up
    lines_to "$work/sizes.txt" 'Small Medium X-large'
    lines_to "$work/sponges.txt" Vanilla 'Orange and almond' 'Lemon drizzle'
    lines_to "$work/extras.txt" 'Oat milk icing' 'Candles (12)' 'Vegan chocolate buttons' '1 sparkler'
    lines_to "$work/pickup.txt" 'Saturday morning'
    lines_to "$work/order.txt" 'Place order'
    lines_to "$work/again.txt" 'Start again'
    lines_to "$work/close.txt" 'Orders close at 6 pm on Thursday; we bake on Friday night.'
    add_rows 2 84 300 24 20 "$work/heading.txt"
    add_rows 8 116 80 230 20 "$work/labels.txt"
    # The words right of their radio buttons and check boxes.
    add_rows 110 118 240 22 20 "$work/sizes.txt"
    add_rows 110 150 200 66 20 "$work/sponges.txt"
    add_rows 110 228 230 88 20 "$work/extras.txt"
    add_rows 90 328 130 20 20 "$work/pickup.txt"
    add_rows 6 364 76 20 20 "$work/order.txt"
    add_rows 90 364 74 20 20 "$work/again.txt"
    add_rows 2 396 440 20 20 "$work/close.txt"
    "$grab" "$real_out/fltk-dillo-choices" --rect $(frame_of $x $y $w $h) "${sources[@]}"
    close_display
fi

# FeatherPad (Qt) with a list of paths and addresses open beside a second file, in a proportional
# font (DejaVu Sans, and DejaVu Serif a size larger): slashes kerned close to the letters beside
# them, among them the narrow and pointed letters a slash is taken for.
for variant in 'sans:DejaVu Sans,10' 'serif:DejaVu Serif,11'; do
    if wanted "qt-featherpad-paths-${variant%%:*}"; then
        real_display 1280x800 'DejaVu Sans 10'
        xsetroot -solid '#2d3140'
        sources=()
        make_home en
        lines_to "$home/Documents/groceries.txt" 'milk, eggs, bread'
        lines_to "$home/Documents/links.txt" 'https://www.example.org/wiki/Main_Page' \
            '~/Music/Jazz/yearly-mix/' 'file:///var/log/Xorg.0.log' \
            '/usr/lib/x86_64-linux-gnu/libjpeg.so.62' '~/Pictures/Amsterdam/IMG_0142.jpg' \
            'Copy ~/notes/journal.txt to /mnt/backup/Inbox/' 'ssh://git@example.net/srv/git/tools.git'
        show_featherpad en_US.UTF-8 40 40 700 440 "${variant#*:},-1,5,50,0,0,0,0,0" \
            Documents/groceries.txt
        (cd "$home" && HOME=$home LANG=en_US.UTF-8 LANGUAGE=en_US.UTF-8 featherpad Documents/links.txt) \
            >>"$work/programs.log" 2>&1
        wait_for sh -c "xdotool search --onlyvisible --name '/links.txt\$' >/dev/null 2>&1"
        sleep 1
        add_title "$home/Documents/links.txt" $x $y $w $h
        lines_to "$work/menubar.txt" 'File Edit Options Search Help'
        lines_to "$work/tabs.txt" 'groceries.txt links.txt'
        lines_to "$work/search.txt" 'Search...'
        lines_to "$work/status.txt" 'Encoding: UTF-8 Lines: 8 Sel. Chars: 0 Words:'
        add_rows 4 2 230 22 20 "$work/menubar.txt"
        add_rows 8 66 425 20 20 "$work/tabs.txt"
        add_rows 2 94 $((w - 20)) 250 40 "$home/Documents/links.txt"
        add_rows 4 $((h - 50)) 200 22 20 "$work/search.txt"
        add_rows 2 $((h - 25)) 350 22 20 "$work/status.txt"
        "$grab" "$real_out/qt-featherpad-paths-${variant%%:*}" --rect $(frame_of $x $y $w $h) "${sources[@]}"
        close_display
    fi
done

# FeatherPad (Qt) with four files open in tabs, each with its close cross, below its tool bar of
# icons; the notes shown, in the last tab, start with round and pointed letters.
if wanted qt-featherpad-tabs; then
    real_display 1280x800 'DejaVu Sans 10'
    xsetroot -solid '#2d3140'
    sources=()
    make_home en
    lines_to "$home/Documents/groceries.txt" 'milk, eggs, bread'
    lines_to "$home/Documents/notes.txt" 'Call the plumber on Monday.' 'Order 6 lemons and olive oil' \
        'Vet at 10:30, bring the blue lead' 'X-ray results due Friday'
    lines_to "$home/Documents/recipes.txt" 'Lentil soup: 250 g lentils'
    lines_to "$home/Documents/todo.txt" 'Renew the passport before March.'
    show_featherpad en_US.UTF-8 40 40 700 440 'DejaVu Sans Mono,10,-1,5,50,0,0,0,0,0' Documents/groceries.txt
    # One at a time, so that the tabs come in this order, the last one shown.
    for file in recipes.txt todo.txt notes.txt; do
        (cd "$home" && HOME=$home LANG=en_US.UTF-8 LANGUAGE=en_US.UTF-8 featherpad "Documents/$file") \
            >>"$work/programs.log" 2>&1
        wait_for sh -c "xdotool search --onlyvisible --name '/$file\$' >/dev/null 2>&1"
        sleep 1
    done
    add_title "$home/Documents/notes.txt" $x $y $w $h
    lines_to "$work/menubar.txt" 'File Edit Options Search Help'
    lines_to "$work/tabs.txt" 'groceries.txt recipes.txt todo.txt notes.txt'
    lines_to "$work/search.txt" 'Search...'
    lines_to "$work/status.txt" 'Encoding: UTF-8 Lines: 5 Sel. Chars: 0 Words:'
    add_rows 4 2 230 22 20 "$work/menubar.txt"
    # The tabs' names with their crosses.
    add_rows 8 66 425 20 20 "$work/tabs.txt"
    add_rows 2 94 $((w - 20)) 250 40 "$home/Documents/notes.txt"
    add_rows 4 $((h - 50)) 200 22 20 "$work/search.txt"
    add_rows 2 $((h - 25)) 350 22 20 "$work/status.txt"
    "$grab" "$real_out/qt-featherpad-tabs" --rect $(frame_of $x $y $w $h) "${sources[@]}"
    close_display
fi

# fluid's GUI settings (FLTK): a choice drawn selected, check boxes right beside their labels
# (ticked and not), a spinner, a framed group with a check box and an empty field, a button.
if wanted fltk-fluid-settings; then
    real_display 1280x800 'DejaVu Sans 10'
    xsetroot -solid '#2d3140'
    sources=()
    make_home en
    (cd "$home" && HOME=$home exec fluid) >>"$work/programs.log" 2>&1 &
    pids+=($!)
    wait_for sh -c "xdotool search --onlyvisible --name '^Untitled.fl\$' >/dev/null 2>&1"
    xdotool windowactivate --sync "$(xdotool search --onlyvisible --name '^Untitled.fl$' | head -1)"
    xdotool key alt+shift+p
    wait_for sh -c "xdotool search --onlyvisible --name '^GUI Settings\$' >/dev/null 2>&1"
    read -r x y w h <<<"$(place "$(xdotool search --onlyvisible --name '^GUI Settings$' | head -1)" 380 300)"
    sleep 0.5
    add_title 'GUI Settings' $x $y $w $h
    lines_to "$work/labels.txt" Scheme: Options:
    lines_to "$work/scheme.txt" Default
    lines_to "$work/options.txt" 'Show Tooltips' 'Show Completion Dialogs' 'Open Previous File on Startup' \
        'Remember Window Positions' 'Show Comments in Browser'
    lines_to "$work/recent.txt" '# Recent Files:'
    lines_to "$work/count.txt" 5
    lines_to "$work/external.txt" 'Use external editor?'
    lines_to "$work/command.txt" 'Editor Command'
    lines_to "$work/close.txt" Close
    add_rows 55 10 85 56 20 "$work/labels.txt"
    add_rows 142 12 85 22 20 "$work/scheme.txt"
    # The options right of their check boxes.
    add_rows 152 47 190 118 20 "$work/options.txt"
    add_rows 8 174 130 22 20 "$work/recent.txt"
    add_rows 141 174 14 20 20 "$work/count.txt"
    add_rows 38 219 130 20 20 "$work/external.txt"
    add_rows 23 248 110 18 20 "$work/command.txt"
    add_rows 290 322 50 20 20 "$work/close.txt"
    "$grab" "$real_out/fltk-fluid-settings" --rect $(frame_of $x $y $w $h) "${sources[@]}"
    close_display
fi

# The GTK file chooser sorted another way than by name: the keyfile of make_home, its sort column
# and order replaced.
sort_chooser() { # COLUMN ORDER
    sed -i -E "s/^sort-column=.*/sort-column='$1'\nsort-order='$2'/" \
        "$XDG_CONFIG_HOME/glib-2.0/settings/keyfile"
}

# The GTK file chooser in English in its dark theme, narrower: another folder of files with
# sizes in bytes, kilobytes and megabytes, the 3rd row selected.
if wanted chooser-gtk-en-dark; then
    real_display 1280x800 'DejaVu Sans 10'
    xsetroot -solid '#2d3140'
    sources=()
    make_home en
    make_files Music 'Rehearsals:dir:2024-05-06' 'Scores:dir:2024-02-21' \
        'band practice.txt:1840:2024-09-02' 'concert tickets.pdf:98400:2024-04-19' \
        'gear list.md:920:2023-12-14' 'lyrics draft.docx:33700:2024-07-27' \
        'setlist autumn.ods:15600:2024-10-11' 'tour budget.ods:1250000:2024-03-08'
    show_chooser Adwaita:dark en_US.UTF-8 60 60 700 420 --title='Choose a file' --filename="$home/Music/"
    xdotool key Down Down
    sleep 0.5
    add_title 'Choose a file' $x $y $w $h
    lines_to "$work/side.txt" Recent Home Desktop Documents Downloads Music Pictures Videos 'Other Locations'
    lines_to "$work/path.txt" 'ada Music'
    lines_to "$work/header.txt" 'Name Size Type Modified'
    lines_to "$work/rows.txt" 'Rehearsals 6 May 2024' 'Scores 21 Feb 2024' \
        'band practice.txt 1.8 kB Text 2 Sep 2024' 'concert tickets.pdf 98.4 kB Document 19 Apr 2024' \
        'gear list.md 920 bytes Text 14 Dec 2023' 'lyrics draft.docx 33.7 kB Document 27 Jul 2024' \
        'setlist autumn.ods 15.6 kB Spreadsheet 11 Oct 2024' 'tour budget.ods 1.2 MB Spreadsheet 8 Mar 2024'
    add_gtk_chooser_lines Cancel OK
    "$grab" "$real_out/chooser-gtk-en-dark" --rect $(frame_of $x $y $w $h) "${sources[@]}"
    close_display
fi

# The GTK file chooser in English sorted by the files' dates, newest first (folders still
# first), in a wider window, the 6th row selected.
if wanted chooser-gtk-en-dates; then
    real_display 1280x800 'DejaVu Sans 10'
    xsetroot -solid '#2d3140'
    sources=()
    make_home en
    sort_chooser modified descending
    make_files Downloads 'Archive:dir:2023-06-30' 'Installers:dir:2024-09-14' \
        'bank statement.pdf:212400:2024-02-29' 'flight booking.pdf:76100:2024-11-05' \
        'garden plan.ods:18300:2024-04-02' 'invitation.txt:640:2024-06-21' \
        'thesis notes.md:27900:2023-10-17' 'warranty card.pdf:143000:2024-08-09'
    show_chooser Adwaita en_US.UTF-8 60 60 820 480 --title='Select a download' --filename="$home/Downloads/"
    xdotool key Down Down Down Down Down
    sleep 0.5
    add_title 'Select a download' $x $y $w $h
    lines_to "$work/side.txt" Recent Home Desktop Documents Downloads Music Pictures Videos 'Other Locations'
    lines_to "$work/path.txt" 'ada Downloads'
    lines_to "$work/header.txt" 'Name Size Type Modified'
    lines_to "$work/rows.txt" 'Installers 14 Sep 2024' 'Archive 30 Jun 2023' \
        'flight booking.pdf 76.1 kB Document 5 Nov 2024' 'warranty card.pdf 143.0 kB Document 9 Aug 2024' \
        'invitation.txt 640 bytes Text 21 Jun 2024' 'garden plan.ods 18.3 kB Spreadsheet 2 Apr 2024' \
        'bank statement.pdf 212.4 kB Document 29 Feb 2024' 'thesis notes.md 27.9 kB Text 17 Oct 2023'
    add_gtk_chooser_lines Cancel OK
    "$grab" "$real_out/chooser-gtk-en-dates" --rect $(frame_of $x $y $w $h) "${sources[@]}"
    close_display
fi

# A light list of many columns in DejaVu Sans: invoice numbers, customers, amounts, dates and a
# status, its 4th row selected.
if wanted zenity-list-invoices; then
    real_display 1280x800 'DejaVu Sans 10'
    xsetroot -solid '#2d3140'
    sources=()
    show_zenity Adwaita 60 80 --list --title='Open invoices' --text='Invoices not paid yet' \
        --column=Invoice --column=Customer --column=Amount --column=Issued --column=Due --column=Status \
        --width=640 --height=330 \
        'INV-1041' 'Harbour Books' '1,240.00' '02 Oct' '01 Nov' 'overdue' \
        'INV-1047' 'Northwind Bikes' '86.50' '09 Oct' '08 Nov' 'sent' \
        'INV-1052' 'Blue Fern Cafe' '312.75' '15 Oct' '14 Nov' 'sent' \
        'INV-1058' 'Lindqvist & Sons' '4,980.00' '21 Oct' '20 Nov' 'draft' \
        'INV-1063' 'Old Mill Bakery' '57.20' '28 Oct' '27 Nov' 'sent' \
        'INV-1066' 'Qi Garden' '760.00' '30 Oct' '29 Nov' 'reminded'
    xdotool key Down Down Down Down Up
    lines_to "$work/invoices-text.txt" 'Invoices not paid yet'
    lines_to "$work/invoices-rows.txt" 'Invoice Customer Amount Issued Due Status' \
        'INV-1041 Harbour Books 1,240.00 02 Oct 01 Nov overdue' 'INV-1047 Northwind Bikes 86.50 09 Oct 08 Nov sent' \
        'INV-1052 Blue Fern Cafe 312.75 15 Oct 14 Nov sent' 'INV-1058 Lindqvist & Sons 4,980.00 21 Oct 20 Nov draft' \
        'INV-1063 Old Mill Bakery 57.20 28 Oct 27 Nov sent' 'INV-1066 Qi Garden 760.00 30 Oct 29 Nov reminded'
    add_title 'Open invoices' $x $y $w $h
    add_rows 4 10 $((w - 10)) 22 18 "$work/invoices-text.txt"
    add_rows 14 37 $((w - 28)) 220 18 "$work/invoices-rows.txt"
    add_zenity_buttons
    sleep 0.5
    "$grab" "$real_out/zenity-list-invoices" --rect $(frame_of $x $y $w $h) "${sources[@]}"
    close_display
fi

# A dark list in Nimbus Sans of four columns, names among part numbers and counts, its 2nd row
# selected.
if wanted zenity-list-stock-dark; then
    real_display 1280x800 'Nimbus Sans 10'
    xsetroot -solid '#2d3140'
    sources=()
    show_zenity Adwaita:dark 60 80 --list --title='Stock' --text='Parts below their reorder level' \
        --column=Part --column=Name --column='In stock' --column=Reorder --width=520 --height=320 \
        'P-220' 'M4 hex bolts' '140' '500' 'P-318' 'brass hinges' '12' '40' \
        'P-402' 'cable ties 20 cm' '75' '300' 'P-517' 'rubber feet' '8' '64' \
        'P-603' 'wood glue 250 ml' '3' '10'
    xdotool key Down Down Up
    lines_to "$work/stock-text.txt" 'Parts below their reorder level'
    lines_to "$work/stock-rows.txt" 'Part Name In stock Reorder' 'P-220 M4 hex bolts 140 500' \
        'P-318 brass hinges 12 40' 'P-402 cable ties 20 cm 75 300' 'P-517 rubber feet 8 64' \
        'P-603 wood glue 250 ml 3 10'
    add_title 'Stock' $x $y $w $h
    add_rows 4 10 $((w - 10)) 22 18 "$work/stock-text.txt"
    add_rows 14 37 $((w - 28)) 200 18 "$work/stock-rows.txt"
    add_zenity_buttons
    sleep 0.5
    "$grab" "$real_out/zenity-list-stock-dark" --rect $(frame_of $x $y $w $h) "${sources[@]}"
    close_display
fi

# xterm in a dark theme listing folders, archives, pictures, scripts and a link with Chinese names
# in ls's colours under a grey prompt, in DejaVu Sans Mono at 11 points with its double-width
# characters in WenQuanYi Micro Hei Mono.
if wanted terminal-xterm-colours-zh; then
    real_display 1280x800 'DejaVu Sans 10'
    xsetroot -solid '#2d3140'
    sources=()
    add_zh_terminal xterm colours 40 60 84 22 'DejaVu Sans Mono' 11 '#c5c8c6' '#1d1f21' 2
    "$grab" "$real_out/terminal-xterm-colours-zh" --rect $(frame_of $x $y $w $h) "${sources[@]}"
    close_display
fi

# xterm in a dark theme with a prompt and notes in faint colours, a notice, grep's matches and a
# listing, in DejaVu Sans Mono at 10 points with its double-width characters in WenQuanYi Micro
# Hei Mono.
if wanted terminal-xterm-dim-zh; then
    real_display 1280x800 'DejaVu Sans 10'
    xsetroot -solid '#2d3140'
    sources=()
    add_zh_terminal xterm dim 40 60 84 16 'DejaVu Sans Mono' 10 '#d0d0d0' '#121212' 2
    "$grab" "$real_out/terminal-xterm-dim-zh" --rect $(frame_of $x $y $w $h) "${sources[@]}"
    close_display
fi

# QTerminal with ls's colours on Chinese names under a grey prompt, in WenQuanYi Micro Hei Mono at
# 11 points, its scheme light grey on black.
if wanted terminal-qterminal-colours-zh; then
    real_display 1280x800 'DejaVu Sans 10'
    xsetroot -solid '#2d3140'
    sources=()
    add_zh_terminal qterminal colours 40 60 84 22 'WenQuanYi Micro Hei Mono' 11 Linux '' 4
    "$grab" "$real_out/terminal-qterminal-colours-zh" --rect $(frame_of $x $y $w $h) "${sources[@]}"
    close_display
fi

# lxterminal, dark on white, with the faint prompt and notes, in Noto Sans Mono CJK SC at 10 points.
if wanted terminal-lxterminal-dim-zh; then
    real_display 1280x800 'DejaVu Sans 10'
    xsetroot -solid '#2d3140'
    sources=()
    add_zh_terminal lxterminal dim 40 60 84 16 'Noto Sans Mono CJK SC' 10 '#303030' '#fdf6e3' 2
    "$grab" "$real_out/terminal-lxterminal-dim-zh" --rect $(frame_of $x $y $w $h) "${sources[@]}"
    close_display
fi

# rxvt-unicode with a month's budget as a table of columns, a Chinese `ls -l` and counts, in
# Liberation Mono at 15 px with its double-width characters in Noto Sans Mono CJK SC, dark grey on
# a pale blue.
if wanted terminal-urxvt-budget-zh; then
    real_display 1280x800 'DejaVu Sans 10'
    xsetroot -solid '#2d3140'
    sources=()
    add_zh_terminal urxvt budget 40 60 80 18 'Liberation Mono' 15 '#2b2b2b' '#e8eef4' 2
    "$grab" "$real_out/terminal-urxvt-budget-zh" --rect $(frame_of $x $y $w $h) "${sources[@]}"
    close_display
fi

# vim in a dark xterm showing a Python script with Chinese comments and strings in its colours
# (comments in a faint blue), in DejaVu Sans Mono at 11 points with its double-width characters in
# WenQuanYi Micro Hei Mono; no status line, no ruler, the file filling the window, the cursor hidden.
if wanted editor-vim-zh-dark; then
    real_display 1280x800 'DejaVu Sans 10'
    xsetroot -solid '#2d3140'
    sources=()
    make_home zh
    lines_to "$home/文档/统计分数.py" '# 统计每位同学的总分，逾期作业扣 5 分' \
        'import csv' \
        '' \
        'def 总分(行):' \
        '    """语文、数学、英语三科相加"""' \
        '    return int(行["语文"]) + int(行["数学"]) + int(行["英语"])' \
        '' \
        'with open("成绩单.csv", encoding="utf-8") as 文件:' \
        '    for 行 in csv.DictReader(文件):' \
        '        print(行["姓名"], 总分(行))  # 打印姓名和总分' \
        '# 零分试卷重考后再统计'
    (cd "$home/文档" && LANG=zh_CN.UTF-8 exec xterm -fa 'DejaVu Sans Mono' -fd 'WenQuanYi Micro Hei Mono' -fs 11 \
        -fg '#d0d0d0' -bg '#1c1c1c' -geometry 76x12 -title '统计分数.py - vim' \
        -e vim -u NONE -N -i NONE -c 'syntax on' -c 'set background=dark notitle laststatus=0 noruler noshowmode shortmess+=FI t_ve=' \
        -c 3 -c 'redraw!' 统计分数.py) >>"$work/programs.log" 2>&1 &
    pids+=($!)
    id=$(last_window)
    read -r x y w h <<<"$(place "$id" 40 60)"
    sleep 1.5
    add_title '统计分数.py - vim' $x $y $w $h
    add_rows 2 2 $((w - 4)) $((h - 4)) 40 "$home/文档/统计分数.py"
    "$grab" "$real_out/editor-vim-zh-dark" --rect $(frame_of $x $y $w $h) "${sources[@]}"
    close_display
fi

# Programs of other toolkits, with drop-downs, spin boxes and icons beside their text.
# shellcheck source=scripts/capture-toolkit-widgets.sh
. scripts/capture-toolkit-widgets.sh
