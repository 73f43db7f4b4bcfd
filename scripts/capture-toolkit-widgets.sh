# Sourced by capture-more-programs.sh: screenshots of programs of other toolkits with the widgets
# whose drawn parts sit right beside their text: drop-downs and spin boxes (their arrows inside
# the field's frame, at its right end), option menus, and icons before the text of address fields
# and status bars. Tk forms (wish) in four of its themes, English and Chinese, at 1x and 2x;
# FeatherPad's text settings (Qt) with spin boxes. The functions of capture-text-screenshots.sh
# and capture-program-helpers.sh are at hand.
install_programs tk featherpad fonts-noto-cjk fonts-liberation2

# The Tk order form of capture-tk-form.tcl in LANGUAGE, THEME, Tk's SCALING and FONT at X Y, and
# its lines as sources of grab_text_fixture. Sets x y w h to its client rectangle.
show_tk_form() { # LANGUAGE THEME SCALING FAMILY SIZE X Y
    local boxes=$work/tk-boxes.txt title='New order' id left top width height right text inset n=0
    [ "$1" = zh ] && title=订购单
    rm -f "$boxes"
    wish "$root/scripts/capture-tk-form.tcl" "$1" "$2" "$3" "$4" "$5" "$boxes" >>"$work/programs.log" 2>&1 &
    pids+=($!)
    # Tk names no process on its windows: the window is found by its class, the script's name.
    wait_for sh -c "xdotool search --onlyvisible --classname '^capture-tk-form.tcl\$' >/dev/null 2>&1"
    id=$(xdotool search --onlyvisible --classname '^capture-tk-form.tcl$' | head -1)
    read -r x y w h <<<"$(place "$id" "$6" "$7")"
    wait_for test -s "$boxes"
    add_title "$title" $x $y $w $h
    # Each widget's text within its frame and bevel: left of the arrows of a drop-down or spin
    # box, right of the icon of the status bar.
    while read -r left top width height right text; do
        n=$((n + 1))
        inset=$((height / 6))
        lines_to "$work/tk-$n.txt" "$text"
        case $right in
        1) add_rows $((left + inset)) $((top + inset)) $((width - inset - height)) $((height - 2 * inset)) "$height" "$work/tk-$n.txt" ;;
        2) add_rows $((left + height)) "$top" $((width - height)) "$height" "$height" "$work/tk-$n.txt" ;;
        *) add_rows $((left + inset)) $((top + inset)) $((width - 2 * inset)) $((height - 2 * inset)) "$height" "$work/tk-$n.txt" ;;
        esac
    done <"$boxes"
}

if wanted tk-order-form; then
    real_display 1280x800 'DejaVu Sans 10'
    xsetroot -solid '#2d3140'
    sources=()
    show_tk_form en default 1.333 'DejaVu Sans' 10 60 60
    "$grab" "$real_out/tk-order-form" --rect $(frame_of $x $y $w $h) "${sources[@]}"
    close_display
fi

if wanted tk-order-form-alt; then
    real_display 1280x800 'Liberation Sans 10'
    xsetroot -solid '#2d3140'
    sources=()
    show_tk_form en alt 1.333 'Liberation Sans' 11 80 50
    "$grab" "$real_out/tk-order-form-alt" --rect $(frame_of $x $y $w $h) "${sources[@]}"
    close_display
fi

# The form in the clam theme, its fields sunk in a lighter frame, set in a serif face.
if wanted tk-order-form-clam-serif; then
    real_display 1280x800 'DejaVu Serif 10'
    xsetroot -solid '#2d3140'
    sources=()
    show_tk_form en clam 1.333 'DejaVu Serif' 10 90 70
    "$grab" "$real_out/tk-order-form-clam-serif" --rect $(frame_of $x $y $w $h) "${sources[@]}"
    close_display
fi

if wanted tk-order-form-zh-2x; then
    real_display 1920x1080 'Noto Sans CJK SC 10'
    xsetroot -solid '#2d3140'
    sources=()
    show_tk_form zh clam 2.666 'Noto Sans CJK SC' 10 100 80
    "$grab" "$real_out/tk-order-form-zh-2x" --rect $(frame_of $x $y $w $h) "${sources[@]}"
    close_display
fi

# FeatherPad's text settings (Qt): spin boxes with their up and down arrows (one greyed), a label
# ending in ">", check boxes, the letters of their shortcuts underlined.
if wanted qt-featherpad-text-prefs; then
    real_display 1280x800 'DejaVu Sans 10'
    xsetroot -solid '#2d3140'
    sources=()
    make_home en
    lines_to "$home/Documents/todo.txt" 'Renew the passport before March.'
    show_featherpad en_US.UTF-8 40 40 700 500 'DejaVu Sans Mono,10,-1,5,50,0,0,0,0,0' Documents/todo.txt
    xdotool key ctrl+shift+p
    wait_for sh -c "xdotool search --onlyvisible --name '^Preferences\$' >/dev/null 2>&1"
    read -r x y w h <<<"$(place "$(xdotool search --onlyvisible --name '^Preferences$' | head -1)" 60 60)"
    xdotool key ctrl+Tab
    sleep 0.5
    add_title Preferences $x $y $w $h
    lines_to "$work/tabs.txt" 'Window Text Files Shortcuts Syntax Colors'
    lines_to "$work/group.txt" 'Text Editor'
    lines_to "$work/a.txt" 'Remember font' 'Wrap lines by default' 'Auto-indent by default' 'Auto-bracket' \
        'Replace triple periods and double hyphens while typing' 'Always show line numbers' \
        'Selection highlighting' 'Highlight syntax by default'
    lines_to "$work/b.txt" 'Support syntax override'
    lines_to "$work/c.txt" 'Never highlight syntax for files >'
    lines_to "$work/d.txt" '2 MiB'
    lines_to "$work/e.txt" 'Show whitespaces' 'Also show line and document ends' \
        'Show vertical lines starting from this position:'
    lines_to "$work/f.txt" 80
    lines_to "$work/g.txt" 'Dark color scheme'
    lines_to "$work/h.txt" 'Background color value:'
    lines_to "$work/i.txt" 255
    lines_to "$work/help.txt" Help
    lines_to "$work/close.txt" Close
    add_rows 14 16 360 22 20 "$work/tabs.txt"
    add_rows 18 46 200 20 40 "$work/group.txt"
    add_rows 50 76 350 210 40 "$work/a.txt"
    add_rows 72 292 300 22 40 "$work/b.txt"
    add_rows 52 320 210 24 40 "$work/c.txt"
    add_rows 266 320 36 24 20 "$work/d.txt"
    add_rows 50 349 285 78 40 "$work/e.txt"
    sources+=(--contrast 20)
    add_rows 342 404 30 24 20 "$work/f.txt"
    sources+=(--contrast 48)
    add_rows 50 433 300 22 40 "$work/g.txt"
    add_rows 52 461 150 24 40 "$work/h.txt"
    add_rows 212 461 30 24 20 "$work/i.txt"
    add_rows 20 497 64 20 20 "$work/help.txt"
    add_rows 362 497 58 20 20 "$work/close.txt"
    "$grab" "$real_out/qt-featherpad-text-prefs" --rect $(frame_of $x $y $w $h) "${sources[@]}"
    close_display
fi

if wanted tk-order-form-zh; then
    real_display 1280x800 'Noto Sans CJK SC 10'
    xsetroot -solid '#2d3140'
    sources=()
    show_tk_form zh classic 1.333 'Noto Sans CJK SC' 10 70 70
    "$grab" "$real_out/tk-order-form-zh" --rect $(frame_of $x $y $w $h) "${sources[@]}"
    close_display
fi

# fluid's project settings (FLTK): a bar of two tabs, labels right-aligned before their fields
# (file names in sunk white boxes), check boxes before their labels, a button.
if wanted fltk-fluid-project; then
    real_display 1280x800 'DejaVu Sans 10'
    xsetroot -solid '#2d3140'
    sources=()
    make_home en
    (cd "$home" && HOME=$home exec fluid) >>"$work/programs.log" 2>&1 &
    pids+=($!)
    wait_for sh -c "xdotool search --onlyvisible --name '^Untitled.fl\$' >/dev/null 2>&1"
    xdotool windowactivate --sync "$(xdotool search --onlyvisible --name '^Untitled.fl$' | head -1)"
    xdotool key alt+p
    wait_for sh -c "xdotool search --onlyvisible --name '^Project Settings\$' >/dev/null 2>&1"
    read -r x y w h <<<"$(place "$(xdotool search --onlyvisible --name '^Project Settings$' | head -1)" 380 300)"
    # The dialog opens on its last tab; the first holds the output's settings.
    xdotool mousemove $((x + 40)) $((y + 24)) click 1
    sleep 0.5
    add_title 'Project Settings' $x $y $w $h
    lines_to "$work/tabs.txt" 'Output Internationalization'
    lines_to "$work/note.txt" 'Use "name.ext" to set a file name or just ".ext"' 'to set extension.'
    lines_to "$work/header-label.txt" 'Header File:'
    lines_to "$work/code-label.txt" 'Code File:'
    lines_to "$work/header.txt" .h
    lines_to "$work/code.txt" .cxx
    lines_to "$work/options.txt" 'Include Header from Code' 'Menu shortcuts use FL_COMMAND'
    lines_to "$work/close.txt" Close
    add_rows 12 16 210 16 20 "$work/tabs.txt"
    add_rows 20 50 360 42 40 "$work/note.txt"
    # Row by row, each label and the file name in its field.
    add_rows 14 101 103 22 20 "$work/header-label.txt"
    add_rows 123 104 240 18 20 "$work/header.txt"
    add_rows 14 125 103 22 20 "$work/code-label.txt"
    add_rows 123 127 240 18 20 "$work/code.txt"
    # The options right of their check boxes.
    add_rows 135 153 245 44 20 "$work/options.txt"
    add_rows 333 219 50 20 20 "$work/close.txt"
    "$grab" "$real_out/fltk-fluid-project" --rect $(frame_of $x $y $w $h) "${sources[@]}"
    close_display
fi

# PCManFM-Qt's preferences (Qt): a list of the pages beside the chosen page (Display), a group's
# title, labels beside spin boxes and drop-downs, check boxes, the dialog's buttons.
if wanted qt-pcmanfm-prefs; then
    real_display 1280x800 'DejaVu Sans 10'
    xsetroot -solid '#2d3140'
    sources=()
    make_home en
    (cd "$home" && HOME=$home LANG=en_US.UTF-8 exec pcmanfm-qt --show-pref=display) >>"$work/programs.log" 2>&1 &
    pids+=($!)
    wait_for sh -c "xdotool search --onlyvisible --name '^Preferences\$' >/dev/null 2>&1"
    read -r x y w h <<<"$(place "$(xdotool search --onlyvisible --name '^Preferences$' | head -1)" 60 60)"
    sleep 1
    add_title Preferences $x $y $w $h
    lines_to "$work/pages.txt" Behavior Display 'User Interface' Thumbnail Volume Advanced
    lines_to "$work/icons.txt" Icons
    lines_to "$work/interface.txt" 'User interface'
    lines_to "$work/options.txt" 'Use SI decimal prefixes instead of IEC binary prefixes' \
        'Treat backup files as hidden' 'Always show real file names' 'Show icons of hidden files shadowed' \
        'Do not show file tooltips' 'Disable smooth scrolling in list and compact modes'
    add_rows 13 12 93 92 40 "$work/pages.txt"
    add_rows 121 19 80 17 20 "$work/icons.txt"
    # Row by row, each label and the value in its drop-down (left of its arrow).
    local_row=0
    for pair in 'Icon theme:|Adwaita' 'Size of big icons:|48 x 48' 'Size of small icons:|24 x 24' \
        'Size of thumbnails:|128 x 128' 'Size of side pane icons:|24 x 24'; do
        lines_to "$work/label-$local_row.txt" "${pair%%|*}"
        lines_to "$work/value-$local_row.txt" "${pair#*|}"
        add_rows 133 $((52 + 29 * local_row)) 148 19 20 "$work/label-$local_row.txt"
        add_rows 287 $((53 + 29 * local_row)) 277 17 20 "$work/value-$local_row.txt"
        local_row=$((local_row + 1))
    done
    add_rows 121 208 100 17 20 "$work/interface.txt"
    # The options right of their check boxes.
    add_rows 152 238 330 154 40 "$work/options.txt"
    # The margins' label, each spin box's value (left of its arrows), the sign between them, and
    # the label right of the last check box.
    lines_to "$work/margins.txt" 'Minimum item margins in icon view:'
    lines_to "$work/margin.txt" '3 px'
    lines_to "$work/times.txt" x
    lines_to "$work/lock.txt" Lock
    add_rows 133 406 223 20 20 "$work/margins.txt"
    add_rows 361 408 40 16 20 "$work/margin.txt"
    add_rows 423 406 15 20 20 "$work/times.txt"
    add_rows 443 408 40 16 20 "$work/margin.txt"
    add_rows 526 406 34 20 20 "$work/lock.txt"
    # The buttons' labels, right of their icons.
    lines_to "$work/ok.txt" OK
    lines_to "$work/cancel.txt" Cancel
    add_rows 480 474 30 20 20 "$work/ok.txt"
    add_rows 554 474 47 20 20 "$work/cancel.txt"
    "$grab" "$real_out/qt-pcmanfm-prefs" --rect $(frame_of $x $y $w $h) "${sources[@]}"
    close_display
fi
