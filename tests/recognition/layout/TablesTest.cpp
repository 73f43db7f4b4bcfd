#include "recognition/layout/LayoutExpectations.h"

#include <QPainter>

#include <gtest/gtest.h>
#include <vector>

// Tables and lists: a row of cells is one line, in its place among the lines around it.
namespace {

TEST(TextLayoutTest, ARowOfATableOrAListIsOneLineWhileAFormsLabelAndValueAreTwo)
{
    const struct
    {
        const char *fixture;
        QRect part;
        const char *text;
        double share;
    } rows[] = {
        // A page's bordered table, each cell a background of its own, its header grey.
        {"real/browser-en", {0, 220, 480, 130}, "File Size Modified", 0.85},
        {"real/browser-en", {0, 220, 480, 130}, "larkspool-0.2.0.tar.xz 880 KB 12 Dec, 09:30", 0.9},
        {"real/browser-zh", {0, 255, 300, 110}, "校验文件 1 KB 12月13日", 0.85},
        // A bordered table of two columns, its header grey.
        {"real/desktop-1080-overlap", {700, 220, 480, 120}, "Key Action", 0.4},
        {"real/desktop-1080-overlap",
         {700, 220, 480, 120},
         "Delete Forget the selected entry",
         0.85},
        // A list in a dark theme, its selected row inside a dotted focus rectangle.
        {"real/zenity-list-dark", {0, 55, 462, 150}, "Name Folder Items", 0.85},
        {"real/zenity-list-dark", {0, 55, 462, 150}, "Scripts ~/bin 12", 0.85},
        {"real/zenity-list-dark", {0, 55, 462, 150}, "Downloads ~/Downloads 1093", 0.5},
        // A 10 px list's selected row, and its header, padded three pixels apart from the rows.
        {"real/list-small", {0, 50, 422, 150}, "Image screenshot-0912.png 09:35", 0.5},
        {"real/list-small", {0, 50, 422, 150}, "Kind Preview Copied", 0.85},
        // A check list's header, its titles parted by thin lines: the first, over the check
        // boxes' column, neither starts where they do nor has a background of its own (too
        // small a cell).
        {"real/zenity-checklist-zh", {0, 22, 482, 190}, "同步 文件夹 说明", 0.9},
        // A file chooser's list: its header, its titles parted by thin lines over columns the
        // folders' rows leave empty (the sort arrow beside the first title is no letter); its
        // selected row, white inside a dotted focus rectangle, whose letters' smoothed edges
        // between the rectangle's sides are no check box.
        {"real/chooser-gtk-en", {158, 60, 604, 270}, "Name Size Type Modified", 0.9},
        {"real/chooser-gtk-en",
         {158, 60, 604, 270},
         "car insurance.pdf 182.3 kB Document 18 Jun 2024",
         0.9},
        {"real/chooser-gtk-zh", {152, 60, 610, 320}, "名称 大小 数据类型 修改日期", 0.9},
        // Qt's: its header shaded from top to bottom, the line parting two titles two pixels
        // before the second; sizes aligned on their right, so the rows' middle cells start
        // apart; a row whose long name and wide type leave no gap before its date.
        {"real/chooser-qt-en", {104, 60, 500, 190}, "Name Size Type Date Modified", 0.9},
        {"real/chooser-qt-en",
         {104, 60, 500, 190},
         "budget 2024.ods 23.44 KiB ods File 3/2/24 10:15 AM",
         0.9},
        {"real/chooser-qt-en",
         {104, 60, 500, 190},
         "Quarterly report.docx 47.75 KiB docx File 7/5/24 10:15 AM",
         0.9},
        // A file manager's list beside its side pane: its header, its titles drawn as buttons
        // parted by thin lines, beside the side pane's title parted from them by the line
        // between the panes; a row after the handle between the panes (a column of dots); its
        // last row, sizes aligned on their right, so its cells start apart from those above.
        {"real/files-pcmanfm-en", {0, 0, 762, 486}, "Name Description Size Modified", 0.9},
        {"real/files-pcmanfm-en",
         {0, 0, 762, 486},
         "lease.pdf PDF document 127.0 KiB 09/01/2023 10:15",
         0.9},
        {"real/files-pcmanfm-zh-tree", {0, 0, 782, 466}, "名称 描述 大小 修改", 0.9},
        {"real/files-thunar-en-dark",
         {0, 0, 802, 486},
         "wallpaper 4k.png 5.0 MiB PNG image 09/03/2024",
         0.9},
        // A list of two columns without a header, in its box: its first row, one in the
        // middle, its selected row and its last.
        {"real/zenity-list-contacts", {0, 22, 442, 250}, "Ada Byron ada.byron@example.org", 0.9},
        {"real/zenity-list-contacts", {0, 22, 442, 250}, "Linus Berg l.berg@kernel-mail.net", 0.9},
        {"real/zenity-list-contacts", {0, 22, 442, 250}, "Mei Tanaka mei_tanaka@example.jp", 0.9},
        {"real/zenity-list-contacts", {0, 22, 442, 250}, "Zoe Clark zoe@clark.example", 0.9},
    };
    for (const auto &row : rows)
        expectOneLine(row.fixture, row.part, row.text, row.share);
    // A form's labels and the values in their fields beside them are lines of their own, without
    // the fields' edges (the labels' boxes hold the left edge of the frame around them); so are
    // labels and plain values on the window's background, however close their rows.
    for (const char *text : {"Full name", "Ada Lovelace", "Email address", "ada@example.org"})
        expectOneLine("real/zenity-form", {0, 22, 522, 200}, text, 0.75);
    for (const char *text : {"Current Usage", "Regular History 0/1000 items", "Disk Usage",
                             "0 bytes", "Image Storage Format", "JPEG (High Quality, Recommended)"})
        expectOneLine("settings-en-1", {0, 0, 762, 566}, text, 0.75);
    for (const char *text : {"Save as", "PNG (lossless, larger files)"})
        expectOneLine("window-preferences", {0, 0, 462, 326}, text, 0.75);
    // So are those of a dark form, a few pixels apart: its fields are a shade darker than the
    // dialog, within borders too little darker to part them from it.
    for (const char *text :
         {"Street and number", "Rua das Flores 28", "Delivery notes", "Ring twice"})
        expectOneLine("real/desktop-1080-forms", {50, 55, 520, 320}, text, 0.75);
}

TEST(TextLayoutTest, ACheckListsHeaderComesWithItsRows)
{
    // The header's first title, too small a cell to be a background of its own, was measured
    // against the dialog's background: the header came out among the dialog's lines, after its
    // buttons, apart from the list's rows.
    const Fixture list = fixture(QStringLiteral("real/zenity-checklist-zh"));
    ASSERT_FALSE(list.image.isNull());
    const QList<TextLayout::Line> lines = TextLayout::of(InkImage::of(list.image)).lines();
    const auto lineOver = [&](const char *text) -> qsizetype {
        const std::optional<QRect> truth = list.boxOf(QString::fromUtf8(text));
        for (qsizetype i = 0; truth && i < lines.size(); ++i) {
            if (lines.at(i).box.intersects(*truth))
                return i;
        }
        return -1;
    };
    const qsizetype header = lineOver("同步 文件夹 说明");
    const qsizetype row = lineOver("文档 工作文件和报告");
    const qsizetype button = lineOver("Cancel");
    ASSERT_GE(header, 0);
    ASSERT_GE(row, 0);
    ASSERT_GE(button, 0);
    EXPECT_EQ(lines.at(header).block, lines.at(row).block);
    EXPECT_EQ(row, header + 1);
    EXPECT_GT(button, row);
}

TEST(TextLayoutTest, AFileManagersListComesWithItsHeaderAndItsSelectedRowInPlace)
{
    // PCManFM: the list's header, its titles drawn as buttons over which the line between the
    // side pane and the list does not run, came out with the side pane's lines; its selected
    // row, whose highlight reaches the window's edge, came out after every other row. The
    // header and the rows come out one after the other, in one block apart from the side
    // pane's.
    const struct
    {
        const char *fixture;
        const char *side;
        std::vector<const char *> list;
    } cases[] = {
        {"real/files-pcmanfm-en",
         "Places",
         {"Name Description Size Modified", "Invoices folder 01/31/2024 10:15",
          "old quotes folder 11/20/2023 10:15", "Taxes folder 04/12/2024 10:15",
          "budget 2024.ods ODS spreadsheet 23.4 KiB 03/02/2024 10:15",
          "car insurance.pdf PDF document 178.0 KiB 06/18/2024 10:15"}},
        {"real/files-pcmanfm-zh-tree",
         "目录树",
         {"名称 描述 大小 修改", "旅行 文件夹 2024年05月01日 10:15",
          "证件 文件夹 2023年10月09日 10:15", "毕业照.jpg JPEG 图像 1.4 MB 2023年06月28日 10:15"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.fixture);
        const Fixture window = fixture(QString::fromLatin1(c.fixture));
        ASSERT_FALSE(window.image.isNull());
        const QList<TextLayout::Line> lines = TextLayout::of(InkImage::of(window.image)).lines();
        const auto lineOver = [&](const char *text) -> qsizetype {
            const std::optional<QRect> truth = window.boxOf(QString::fromUtf8(text));
            for (qsizetype i = 0; truth && i < lines.size(); ++i) {
                if (linesOver({lines.at(i)}, *truth).size() == 1)
                    return i;
            }
            return -1;
        };
        const qsizetype side = lineOver(c.side);
        const qsizetype header = lineOver(c.list.front());
        ASSERT_GE(side, 0);
        ASSERT_GE(header, 0);
        EXPECT_NE(lines.at(side).block, lines.at(header).block);
        for (size_t i = 1; i < c.list.size(); ++i) {
            SCOPED_TRACE(c.list[i]);
            const qsizetype row = lineOver(c.list[i]);
            ASSERT_GE(row, 0);
            EXPECT_EQ(row, header + qsizetype(i));
            EXPECT_EQ(lines.at(row).block, lines.at(header).block);
        }
    }
}

TEST(TextLayoutTest, ATableOrAListBetweenLinesOfTextComesBetweenThem)
{
    // The lines of the truth from the first to the last come out one after the other, though
    // those between lie on backgrounds of their own:
    const struct
    {
        const char *fixture;
        const char *first;
        const char *last;
    } cases[] = {
        // a browser's table, its header grey and each cell a background of its own, after the
        // heading above it and before the one below;
        {"real/browser-en", "Downloads", "What changed"},
        // a dialog's list in its box, with a scroll bar beside it, after the dialog's question
        // and before its buttons.
        {"real/zenity-list-contacts", "Who should get the link?", "Cancel"},
    };
    for (const auto &[name, first, last] : cases) {
        const Fixture page = fixture(QString::fromUtf8(name));
        ASSERT_FALSE(page.image.isNull()) << name;
        const QList<TextLayout::Line> lines = TextLayout::of(InkImage::of(page.image)).lines();
        const auto placeOf = [&](const QRect &truth) {
            for (qsizetype i = 0; i < lines.size(); ++i) {
                if (lines[i].box.intersects(truth))
                    return i;
            }
            return qsizetype(-1);
        };
        const auto from = std::find_if(page.lines.cbegin(), page.lines.cend(), [&](const auto &l) {
            return l.second == QString::fromUtf8(first);
        });
        const auto to = std::find_if(from, page.lines.cend(), [&](const auto &l) {
            return l.second == QString::fromUtf8(last);
        });
        ASSERT_NE(to, page.lines.cend()) << name;
        const qsizetype start = placeOf(from->first);
        ASSERT_GE(start, 0) << name;
        for (auto line = from + 1; line != to + 1; ++line)
            EXPECT_EQ(placeOf(line->first), start + (line - from))
                << name << ": " << line->second.toStdString();
    }
}

} // namespace
