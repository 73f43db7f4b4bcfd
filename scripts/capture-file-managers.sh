# Sourced by capture-text-screenshots.sh with the argument "files" (and, to take one picture, its
# name): screenshots of file managers and their truth, in bench/data/ui-text-real/: PCManFM's
# detail list and its icon view of Chinese names, Thunar's detail list in a dark theme and its
# icon view at twice the scale in Chinese, ROX-Filer's icon view and Midnight Commander's two
# panels in xterm. Xfe is left to the pictures held out from tuning.
# The functions of capture-text-screenshots.sh (open_display, wait_for, add_title...) and of
# capture-program-helpers.sh are at hand.
#
# The truth is what the programs were given to show (the files of a home made for them, with set
# sizes and dates) as the programs write it (their sizes, dates and types read back from their
# own formatting), one line per line they draw it on, in the order a person reads them: the
# window's title, its menu and tool bars, then its panes left to right, each top to bottom, and
# the status bar. A row of a detail list is one line, its cells in order; a name under an icon
# is a line of its own. The home lies on a small tmpfs of its own, so that the free space the
# programs show is the same at every capture.
# shellcheck source=scripts/capture-program-helpers.sh
. scripts/capture-program-helpers.sh
install_programs pcmanfm thunar rox-filer mc xterm dbus-x11 gnome-themes-extra fonts-noto-cjk locales
use_locales

# A fresh home of 64 MiB on a tmpfs, with the user folders Desktop, Documents, Music and
# Pictures (their Chinese names where LANGUAGE is zh).
small_home() { # en | zh
    local sudo="" folder
    [ "$(id -u)" -eq 0 ] || sudo=sudo
    mountpoint -q "$home" && $sudo umount "$home"
    rm -rf "$home"
    mkdir -p "$home"
    $sudo mount -t tmpfs -o size=64m,mode=0755,uid="$(id -u)",gid="$(id -g)" larkspool-home "$home"
    for folder in Desktop Documents Music Pictures; do
        [ "$1" = zh ] && folder=$(printf '%s' "$folder" | sed 's/Desktop/桌面/;s/Documents/文档/;s/Music/音乐/;s/Pictures/图片/')
        mkdir -p "$home/$folder"
    done
}

# The home's tmpfs unmounted, once the programs are gone.
drop_home() {
    local sudo=""
    [ "$(id -u)" -eq 0 ] || sudo=sudo
    $sudo umount "$home"
}

# PROGRAM with its ARGUMENTs in LOCALE and THEME, in the home, at X Y, W x H. Sets x y w h to its
# client rectangle.
show_file_manager() { # LOCALE THEME X Y W H PROGRAM ARGUMENT...
    local language=$1 theme=$2 left=$3 top=$4 width=$5 height=$6 id
    shift 6
    (cd "$home" && HOME=$home LANG=$language LANGUAGE=$language GTK_THEME=$theme exec "$@") \
        >>"$work/programs.log" 2>&1 &
    pids+=($!)
    id=$(last_window)
    xdotool windowsize --sync "$id" "$width" "$height" >/dev/null 2>&1 || true
    read -r x y w h <<<"$(place "$id" "$left" "$top")"
    xdotool windowactivate --sync "$id" >/dev/null 2>&1 || true
    sleep 1.5
}

# The names under the icons of a grid whose rows start at TOPS and columns at LEFTS (relative to
# the client area), each in a cell of W x H, as sources of grab_text_fixture: the lines of FILE
# row by row, each row left to right.
add_icon_labels() { # "TOP..." "LEFT..." W H FILE
    local tops=($1) lefts=($2) index=0 line top left
    while IFS= read -r line; do
        top=${tops[$((index / ${#lefts[@]}))]}
        left=${lefts[$((index % ${#lefts[@]}))]}
        sources+=(--line $((x + left)) $((y + top)) $((x + left + $3)) $((y + top + $4)) "$line")
        index=$((index + 1))
    done <"$5"
}

# PCManFM's settings: its VIEW (list or icon), the places in its side pane, its status bar.
pcmanfm_settings() { # VIEW
    mkdir -p "$XDG_CONFIG_HOME/pcmanfm/default"
    printf '[ui]\nview_mode=%s\nside_pane_mode=places\nshow_statusbar=1\n' "$1" \
        >"$XDG_CONFIG_HOME/pcmanfm/default/pcmanfm.conf"
}

# PCManFM's detail list of a folder of documents, its side pane of places, its location bar and
# its status bar, the 4th row selected.
if wanted files-pcmanfm-en; then
    real_display 1280x800 'DejaVu Sans 10'
    xsetroot -solid '#2d3140'
    sources=()
    small_home en
    make_files Documents 'Invoices:dir:2024-01-31' 'old quotes:dir:2023-11-20' 'Taxes:dir:2024-04-12' \
        'budget 2024.ods:24000:2024-03-02' 'car insurance.pdf:182300:2024-06-18' 'lease.pdf:130000:2023-09-01' \
        'meeting notes.txt:2210:2024-10-07' 'recipes.md:6300:2024-05-23' 'train tickets.pdf:91500:2024-08-29'
    pcmanfm_settings list
    show_file_manager en_US.UTF-8 Adwaita 60 60 760 460 pcmanfm "$home/Documents"
    xdotool mousemove $((x + 300)) $((y + 189)) click 1 mousemove $((x + w + 40)) $((y + h + 40))
    sleep 0.5
    add_title Documents $x $y $w $h
    lines_to "$work/menu.txt" 'File Edit View Bookmarks Go Tools Help'
    lines_to "$work/path.txt" "$home/Documents"
    lines_to "$work/side.txt" Places 'Home Folder' Desktop
    lines_to "$work/rows.txt" 'Name Description Size Modified' 'Invoices folder 01/31/2024 10:15' \
        'old quotes folder 11/20/2023 10:15' 'Taxes folder 04/12/2024 10:15' \
        'budget 2024.ods ODS spreadsheet 23.4 KiB 03/02/2024 10:15' \
        'car insurance.pdf PDF document 178.0 KiB 06/18/2024 10:15' 'lease.pdf PDF document 127.0 KiB 09/01/2023 10:15' \
        'meeting notes.txt plain text document 2.2 KiB 10/07/2024 10:15' \
        'recipes.md Markdown document 6.2 KiB 05/23/2024 10:15' 'train tickets.pdf PDF document 89.4 KiB 08/29/2024 10:15'
    lines_to "$work/selected.txt" '"budget 2024.ods" (23.4 KiB) ODS spreadsheet'
    lines_to "$work/free.txt" 'Free space: 63.6 MiB (Total: 64.0 MiB)'
    add_rows 4 4 340 20 20 "$work/menu.txt"
    add_rows 229 36 490 20 40 "$work/path.txt"
    add_rows 2 68 146 $((h - 94)) 40 "$work/side.txt"
    add_rows 156 68 $((w - 158)) $((h - 94)) 40 "$work/rows.txt"
    add_rows 2 440 490 19 40 "$work/selected.txt"
    add_rows 498 440 $((w - 500)) 19 40 "$work/free.txt"
    "$grab" "$real_out/files-pcmanfm-en" --rect $(frame_of $x $y $w $h) "${sources[@]}"
    close_display
    drop_home
fi

# PCManFM's icon view of Chinese names, its side pane of places, its status bar, the 3rd icon
# selected.
if wanted files-pcmanfm-zh-icons; then
    real_display 1280x800 'Noto Sans CJK SC 10'
    xsetroot -solid '#2d3140'
    sources=()
    small_home zh
    make_files 文档 '发票凭证:dir:2024-01-31' '旧报价:dir:2023-11-20' '孩子照片:dir:2024-04-12' \
        '宽带合同.odt:38400:2024-03-02' '电费账单.pdf:182300:2024-11-18' '家长会通知.txt:2210:2024-10-07' \
        '零钱记录.ods:24000:2024-06-18' '预算表.ods:48900:2024-07-15' '体检报告.pdf:130000:2023-09-01' \
        '聚餐名单.txt:630:2024-05-23'
    pcmanfm_settings icon
    show_file_manager zh_CN.UTF-8 Adwaita 60 60 700 420 pcmanfm "$home/文档"
    xdotool mousemove $((x + 400)) $((y + 100)) click 1 mousemove $((x + w + 40)) $((y + h + 40))
    sleep 0.5
    add_title 文档 $x $y $w $h
    lines_to "$work/menu.txt" '文件(F) 编辑(E) 视图(V) 书签(B) 转到(G) 工具(L) 帮助(H)'
    lines_to "$work/path.txt" "$home/文档"
    lines_to "$work/side.txt" 位置 主文件夹
    lines_to "$work/labels.txt" 发票凭证 孩子照片 旧报价 电费账单.pdf 家长会通知.txt 聚餐名单.txt 宽带合同.odt \
        零钱记录.ods 体检报告.pdf 预算表.ods
    lines_to "$work/selected.txt" '"旧报价" 文件夹'
    lines_to "$work/free.txt" '可用空间：63.6 MB(共：64.0 MB)'
    add_rows 4 4 420 22 20 "$work/menu.txt"
    add_rows 229 40 430 22 40 "$work/path.txt"
    add_rows 2 72 146 320 40 "$work/side.txt"
    add_icon_labels '124 201' '159 254 348 442 537' 94 24 "$work/labels.txt"
    add_rows 2 400 470 19 40 "$work/selected.txt"
    add_rows 484 400 190 19 40 "$work/free.txt"
    "$grab" "$real_out/files-pcmanfm-zh-icons" --rect $(frame_of $x $y $w $h) "${sources[@]}"
    close_display
    drop_home
fi

# Thunar's settings: its VIEW (ThunarDetailsView, ThunarIconView) for every folder.
thunar_settings() { # VIEW
    local folder=$XDG_CONFIG_HOME/xfce4/xfconf/xfce-perchannel-xml
    mkdir -p "$folder"
    cat >"$folder/thunar.xml" <<XML
<?xml version="1.0" encoding="UTF-8"?>
<channel name="thunar" version="1.0">
  <property name="default-view" type="string" value="$1"/>
  <property name="last-view" type="string" value="$1"/>
  <property name="misc-single-click" type="bool" value="false"/>
</channel>
XML
}

# Thunar's detail list in a dark theme: its side pane of places and devices, its location bar,
# the warning it shows to root, a list of photos and music, its status bar, the 2nd row selected.
if wanted files-thunar-en-dark; then
    real_display 1280x800 'DejaVu Sans 10'
    xsetroot -solid '#2d3140'
    sources=()
    small_home en
    make_files Pictures 'Holiday 2023:dir:2023-08-14' 'Scans:dir:2024-02-09' 'birthday cake.jpg:412000:2024-05-19' \
        'garden before.png:1830000:2024-04-02' 'garden after.png:1675000:2024-06-30' 'passport scan.pdf:296000:2024-01-12' \
        'recipe card.jpg:88000:2023-12-24' 'wallpaper 4k.png:5240000:2024-09-03'
    thunar_settings ThunarDetailsView
    show_file_manager en_US.UTF-8 Adwaita:dark 60 60 800 460 thunar "$home/Pictures"
    xdotool mousemove $((x + 300)) $((y + 167)) click 1 mousemove $((x + w + 40)) $((y + h + 40))
    sleep 0.5
    add_title 'Pictures - Thunar' $x $y $w $h
    lines_to "$work/menu.txt" 'File Edit View Go Bookmarks Help'
    lines_to "$work/path.txt" "$home/Pictures/"
    lines_to "$work/root.txt" 'Warning: you are using the root account. You may harm your system.'
    lines_to "$work/side.txt" Places ada Desktop Devices 'File System'
    lines_to "$work/rows.txt" 'Name Size Type Date Modified' 'Holiday 2023 40 bytes folder 08/14/2023' \
        'Scans 40 bytes folder 02/09/2024' 'birthday cake.jpg 402.3 KiB JPEG image 05/19/2024' \
        'garden after.png 1.6 MiB PNG image 06/30/2024' 'garden before.png 1.7 MiB PNG image 04/02/2024' \
        'passport scan.pdf 289.1 KiB PDF document 01/12/2024' 'recipe card.jpg 85.9 KiB JPEG image 12/24/2023' \
        'wallpaper 4k.png 5.0 MiB PNG image 09/03/2024'
    lines_to "$work/status.txt" '"Scans" | folder'
    add_rows 2 3 300 20 20 "$work/menu.txt"
    add_rows 180 36 560 22 40 "$work/path.txt"
    add_rows 2 72 $((w - 4)) 22 40 "$work/root.txt"
    add_rows 2 104 164 $((h - 150)) 40 "$work/side.txt"
    add_rows 173 103 $((w - 175)) 248 40 "$work/rows.txt"
    add_rows 173 436 $((w - 175)) 22 40 "$work/status.txt"
    "$grab" "$real_out/files-thunar-en-dark" --rect $(frame_of $x $y $w $h) "${sources[@]}"
    close_display
    drop_home
fi

# Thunar's icon view at twice the scale in Chinese: its side pane, its location bar, the names
# under their icons.
if wanted files-thunar-zh-2x; then
    real_display 2560x1600 'Noto Sans CJK SC 10'
    xsetroot -solid '#2d3140'
    sources=()
    small_home zh
    make_files 音乐 '周末歌单:dir:2024-03-09' '儿歌:dir:2023-12-01' '晨跑.mp3:4200000:2024-05-02' \
        '古筝练习.ogg:2600000:2024-07-21' '雨夜.flac:18400000:2024-02-14' '生日快乐.mp3:1900000:2024-10-30'
    thunar_settings ThunarIconView
    GDK_SCALE=2 show_file_manager zh_CN.UTF-8 Adwaita 80 80 1400 900 thunar "$home/音乐"
    add_title '音乐 - Thunar' $x $y $w $h
    lines_to "$work/menu.txt" '文件(F) 编辑(E) 视图(V) 转到(G) 书签(B) 帮助(H)'
    lines_to "$work/path.txt" "$home/音乐/"
    lines_to "$work/root.txt" '警告: 您正在使用超级帐户。可能会损害您的系统。'
    lines_to "$work/side.txt" 位置 ada 设备 文件系统
    lines_to "$work/labels.txt" 儿歌 周末歌单 晨跑.mp3 古筝练习.ogg 生日快乐.mp3 雨夜.flac
    lines_to "$work/status.txt" '2 个文件夹 | 4 个文件: 25.8 MiB (27,100,000 字节) | 可用空间：38.1 MiB'
    add_rows 4 10 720 40 40 "$work/menu.txt"
    add_rows 360 80 900 42 80 "$work/path.txt"
    add_rows 4 155 $((w - 8)) 44 80 "$work/root.txt"
    add_rows 4 230 320 210 80 "$work/side.txt"
    add_icon_labels '366 562' '347 546 745 941 1141' 196 44 "$work/labels.txt"
    add_rows 340 855 $((w - 344)) 40 80 "$work/status.txt"
    "$grab" "$real_out/files-thunar-zh-2x" --rect $(frame_of $x $y $w $h) "${sources[@]}"
    close_display
    drop_home
fi

# ROX-Filer's icon view: its tool bar of icons with the count of items, the notice it shows to
# root, the names under their icons (folders coloured apart).
if wanted files-rox-en; then
    real_display 1280x800 'DejaVu Sans 10'
    xsetroot -solid '#2d3140'
    sources=()
    small_home en
    make_files Music 'Albums:dir:2024-01-20' 'Podcasts:dir:2024-03-11' 'choir rehearsal.ogg:3100000:2024-04-07' \
        'lullaby.mp3:2400000:2023-11-02' 'playlist.m3u:420:2024-06-01' 'radio show.mp3:8800000:2024-02-25' \
        'tuning notes.txt:900:2024-05-05' 'violin scales.flac:15200000:2024-08-18'
    show_file_manager en_US.UTF-8 Adwaita 60 60 700 400 rox-filer -n "$home/Music"
    add_title '~/Music' $x $y $w $h
    lines_to "$work/count.txt" '8 items'
    lines_to "$work/root.txt" "Running as user 'root'"
    lines_to "$work/labels.txt" Albums 'choir rehearsal.ogg' lullaby.mp3 playlist.m3u Podcasts 'radio show.mp3' \
        'tuning notes.txt' 'violin scales.flac'
    add_rows 370 6 90 26 40 "$work/count.txt"
    add_rows 2 36 $((w - 20)) 20 40 "$work/root.txt"
    add_icon_labels '106 177' '0 153 306 459' 152 22 "$work/labels.txt"
    "$grab" "$real_out/files-rox-en" --rect $(frame_of $x $y $w $h) "${sources[@]}"
    close_display
    drop_home
fi

# PCManFM's detail list of Chinese names beside its tree of folders (expanders before the names),
# the 2nd row selected.
if wanted files-pcmanfm-zh-tree; then
    real_display 1280x800 'Noto Sans CJK SC 10'
    xsetroot -solid '#2d3140'
    sources=()
    small_home zh
    mkdir -p "$home/图片/旅行/海边" "$home/图片/旅行/山里"
    make_files 图片 '旅行:dir:2024-05-01' '证件:dir:2023-10-09' '全家福.jpg:512000:2024-02-10' \
        '身份证扫描.png:230000:2023-10-09' '毕业照.jpg:1450000:2023-06-28' '菜谱截图.png:96000:2024-08-16'
    pcmanfm_settings list
    sed -i 's/side_pane_mode=places/side_pane_mode=dirtree/' "$XDG_CONFIG_HOME/pcmanfm/default/pcmanfm.conf"
    show_file_manager zh_CN.UTF-8 Adwaita 60 60 780 440 pcmanfm "$home/图片"
    xdotool mousemove $((x + 300)) $((y + 140)) click 1 mousemove $((x + w + 40)) $((y + h + 40))
    sleep 0.5
    add_title 图片 $x $y $w $h
    lines_to "$work/menu.txt" '文件(F) 编辑(E) 视图(V) 书签(B) 转到(G) 工具(L) 帮助(H)'
    lines_to "$work/path.txt" "$home/图片"
    lines_to "$work/side.txt" 目录树 ada 图片 旅行 证件 文档 音乐 桌面 /
    lines_to "$work/rows.txt" '名称 描述 大小 修改' '旅行 文件夹 2024年05月01日 10:15' '证件 文件夹 2023年10月09日 10:15' \
        '毕业照.jpg JPEG 图像 1.4 MB 2023年06月28日 10:15' '菜谱截图.png PNG 图像 93.8 KB 2024年08月16日 10:15' \
        '全家福.jpg JPEG 图像 500.0 KB 2024年02月10日 10:15' '身份证扫描.png PNG 图像 224.6 KB 2023年10月09日 10:15'
    lines_to "$work/selected.txt" '"证件" 文件夹'
    lines_to "$work/free.txt" '可用空间：61.8 MB(共：64.0 MB)'
    add_rows 4 4 420 22 20 "$work/menu.txt"
    add_rows 229 40 510 22 40 "$work/path.txt"
    add_rows 0 74 149 248 40 "$work/side.txt"
    add_rows 156 70 $((w - 158)) 220 40 "$work/rows.txt"
    add_rows 2 418 550 19 40 "$work/selected.txt"
    add_rows 562 418 $((w - 566)) 19 40 "$work/free.txt"
    "$grab" "$real_out/files-pcmanfm-zh-tree" --rect $(frame_of $x $y $w $h) "${sources[@]}"
    close_display
    drop_home
fi
