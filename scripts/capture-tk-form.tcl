# A Tk order form for the text-recognition benchmark (scripts/capture-toolkit-widgets.sh runs it
# with wish): a folder field with a folder icon, drop-downs, spin boxes of both Tk kinds, an
# option menu, a note and buttons, and a status bar with a disk icon.
#
#   wish capture-tk-form.tcl LANGUAGE THEME SCALING FONT SIZE OUT
#
# LANGUAGE is en or zh, THEME a ttk theme, SCALING Tk's pixels per point. Once shown, it writes
# to OUT one line per widget that shows text: its box relative to the window's client area, what
# stands right of its text (0: nothing, 1: an arrow or arrows, 2: an icon left of the text) and
# its text.
lassign $argv language theme scaling family size out
tk scaling $scaling
ttk::style theme use $theme
foreach name {TkDefaultFont TkTextFont TkMenuFont} {
    font configure $name -family $family -size $size
}
set items {}
proc item {w text {right 0}} {
    global items
    lappend items [list $w $text $right]
}
if {$language eq "zh"} {
    set t(title) 订购单; set t(size) 尺寸：; set t(sizev) 中号; set t(qty) 数量：; set t(colour) 颜色：; set t(colourv) 蓝色
    set t(copies) 份数：; set t(ship) 配送：; set t(shipv) {快递 两天}; set t(note) 备注：; set t(notev) 周五下午送到
    set t(status) {已保存草稿 三件商品}; set t(cancel) 取消; set t(ok) 下单; set t(path) 位置：; set t(pathv) /home/ada/文档/订单
} else {
    set t(title) {New order}; set t(size) Size:; set t(sizev) Medium; set t(qty) Quantity:; set t(colour) Colour:; set t(colourv) Blue
    set t(copies) Copies:; set t(ship) Delivery:; set t(shipv) {Express, two days}; set t(note) Note:; set t(notev) {Leave at the back door}
    set t(status) {Draft saved: 3 items}; set t(cancel) Cancel; set t(ok) Order; set t(path) Folder:; set t(pathv) /home/ada/Documents/orders
}
wm title . $t(title)
# A folder icon and a disk, drawn as a toolkit's themed icons are: a few flat colours.
image create photo folder -width 16 -height 16
folder put #c4a000 -to 1 3 7 5
folder put #edd400 -to 1 5 15 14
folder put #c4a000 -to 1 13 15 14
image create photo disk -width 16 -height 16
disk put #3465a4 -to 1 1 15 15
disk put #eeeeec -to 4 2 12 7
disk put #204a87 -to 5 10 11 15
# Icons are drawn twice as large on a screen scaled twice.
if {$scaling > 2} {
    foreach icon {folder disk} {
        image create photo small -width 16 -height 16
        small copy $icon
        $icon configure -width 32 -height 32
        $icon copy small -zoom 2
        image delete small
    }
}
ttk::frame .f -padding 12
pack .f -fill both -expand 1
ttk::label .f.pathl -text $t(path)
ttk::frame .f.addr -relief sunken -borderwidth 1
label .f.addr.icon -image folder -borderwidth 0
ttk::entry .f.addr.e -width 30
.f.addr.e insert 0 $t(pathv)
pack .f.addr.icon -side left -padx 3
pack .f.addr.e -side left -fill x -expand 1
ttk::label .f.sizel -text $t(size)
ttk::combobox .f.size -values [list $t(sizev) Large] -width 18
.f.size set $t(sizev)
ttk::label .f.qtyl -text $t(qty)
ttk::spinbox .f.qty -from 1 -to 99 -width 6
.f.qty set 3
ttk::label .f.colourl -text $t(colour)
set colour $t(colourv)
tk_optionMenu .f.colour colour $t(colourv) Red
ttk::label .f.copiesl -text $t(copies)
spinbox .f.copies -from 1 -to 9 -width 5
.f.copies delete 0 end; .f.copies insert 0 2
ttk::label .f.shipl -text $t(ship)
ttk::combobox .f.ship -values [list $t(shipv)] -state readonly -width 18
.f.ship set $t(shipv)
ttk::label .f.notel -text $t(note)
ttk::entry .f.note -width 26
.f.note insert 0 $t(notev)
set row 0
foreach {l w} {pathl addr sizel size qtyl qty colourl colour copiesl copies shipl ship notel note} {
    grid .f.$l -row $row -column 0 -sticky e -padx 6 -pady 5
    grid .f.$w -row $row -column 1 -sticky w -pady 5
    incr row
}
ttk::frame .f.buttons
ttk::button .f.buttons.cancel -text $t(cancel)
ttk::button .f.buttons.ok -text $t(ok)
pack .f.buttons.ok .f.buttons.cancel -side right -padx 4
grid .f.buttons -row $row -column 0 -columnspan 2 -sticky e -pady 8
ttk::separator .sep
pack .sep -fill x
ttk::frame .status -padding {6 2}
ttk::label .status.l -image disk -compound left -text $t(status)
pack .status.l -side left
pack .status -fill x
item .f.pathl $t(path)
item .f.addr.e $t(pathv)
item .f.sizel $t(size)
item .f.size $t(sizev) 1
item .f.qtyl $t(qty)
item .f.qty 3 1
item .f.colourl $t(colour)
item .f.colour $t(colourv) 1
item .f.copiesl $t(copies)
item .f.copies 2 1
item .f.shipl $t(ship)
item .f.ship $t(shipv) 1
item .f.notel $t(note)
item .f.note $t(notev)
item .f.buttons.cancel $t(cancel)
item .f.buttons.ok $t(ok)
item .status.l $t(status) 2
update
after 800 {
    set f [open $out w]
    fconfigure $f -encoding utf-8
    foreach it $items {
        lassign $it w text right
        puts $f "[expr {[winfo rootx $w] - [winfo rootx .]}] [expr {[winfo rooty $w] - [winfo rooty .]}] [winfo width $w] [winfo height $w] $right $text"
    }
    close $f
}
