#include "recognition/layout/LayoutExpectations.h"

#include <algorithm>
#include <gtest/gtest.h>

// Panes side by side (a side bar beside a list, a list of files beside an editor): their rows
// are never one line, and each pane's lines come out together, top to bottom.
namespace {

struct Placed
{
    qsizetype index;
    std::int32_t block;
};

// The line of the layout over the truth line with the text (over half its width, or within its
// box, which may hold the icon before a name): its place in the output and its block; none
// unless exactly one line lies over it.
std::optional<Placed> placeOf(const QList<TextLayout::Line> &lines, const Fixture &part,
                              const char *text)
{
    const std::optional<QRect> truth = part.boxOf(QString::fromUtf8(text));
    if (!truth)
        return std::nullopt;
    std::optional<Placed> found;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QRect shared = lines.at(i).box.intersected(*truth);
        if (shared.isEmpty() || shared.height() * 2 < truth->height()
            || (shared.width() * 2 < truth->width()
                && !truth->adjusted(-2, -2, 2, 2).contains(lines.at(i).box)))
            continue;
        if (found)
            return std::nullopt;
        found = Placed {i, lines.at(i).block};
    }
    return found;
}

TEST(TextLayoutTest, PanesSideBySideShareNoLineAndComeOutOneAfterTheOther)
{
    const struct
    {
        const char *fixture;
        QRect part;
        // Lines of the first pane and of the second, each top to bottom; the edge between.
        std::vector<const char *> first;
        std::vector<const char *> second;
        int edge;
    } cases[] = {
        // A file chooser's side bar beside its list, both on white parted by a grey line; the
        // side bar's rows fall between the list's.
        {"real/chooser-gtk-en",
         {0, 220, 762, 150},
         {"Music", "Pictures", "Videos", "Other Locations"},
         {"meeting notes.txt 2.2 kB Text 7 Oct 2024",
          "Quarterly report.docx 48.9 kB Document 15 Jul 2024",
          "recipes.md 6.3 kB Text 23 May 2024", "train tickets.pdf 91.5 kB Document 29 Aug 2024"},
         157},
        // The same in Chinese, whole: the top of the side bar and of the list a shade apart
        // from the rest, their selected rows and the path above the list. The list's first
        // rows, folders without a size or a type, are rows of its table all the same.
        {"real/chooser-gtk-zh",
         {0, 0, 762, 506},
         {"最近使用", "主目录", "桌面", "视频", "图片", "文档", "下载", "音乐", "其他位置"},
         {"发票凭证 31 1月 2024", "孩子照片 12 4月 2024", "旧报价 20 11月 2023",
          "电费账单 十一月.pdf 182.3 kB 文档 18 11月 2024",
          "家长会通知.txt 2.2 kB 文本 7 10月 2024", "宽带合同.odt 38.4 kB 文档 2 3月 2024"},
         151},
        // An editor's list of open files beside the text, a selected row among them.
        {"real/qt-featherpad-sidepane",
         {0, 78, 762, 130},
         {"groceries.txt", "packing.txt", "recipes.txt", "todo.txt"},
         {"Packing list for the trip to Lisbon", "- passport and boarding passes",
          "- charger, adapter (type F), 2 cables", "- rain jacket; the small umbrella"},
         150},
        // A dialog's side bar and list, each in a sunken box on the window's grey, between the
        // path above them and the file's name below them.
        {"real/chooser-qt-en",
         {0, 0, 722, 466},
         {"Computer", "ada"},
         {"Invoices 2024 Folder 1/3/24 10:15 AM", "old quotes Folder 9/8/23 10:15 AM",
          "Tax returns Folder 4/2/24 10:15 AM"},
         104},
        // A file manager's places beside its list, parted by a pane's handle (a grey bar with a
        // grip of dots halfway down) whose grey the list's shaded rows nearly share; the places
        // lie level with the list's rows.
        {"real/files-pcmanfm-en",
         {0, 0, 762, 486},
         {"Home Folder", "Desktop"},
         {"old quotes folder 11/20/2023 10:15", "Taxes folder 04/12/2024 10:15",
          "car insurance.pdf PDF document 178.0 KiB 06/18/2024 10:15"},
         153},
        // A dark side pane parted from the list by a line with the rows' icons close beside it.
        {"real/files-thunar-en-dark",
         {0, 120, 802, 260},
         {"ada", "Desktop", "Devices", "File System"},
         {"Holiday 2023 40 bytes folder 08/14/2023", "Scans 40 bytes folder 02/09/2024",
          "garden after.png 1.6 MiB PNG image 06/30/2024"},
         171},
        // A tree of folders whose rows all lie level with the list's, going on past its end.
        {"real/files-pcmanfm-zh-tree",
         {0, 0, 782, 466},
         {"ada", "旅行", "证件", "文档", "音乐", "桌面"},
         {"毕业照.jpg JPEG 图像 1.4 MB 2023年06月28日 10:15",
          "全家福.jpg JPEG 图像 500.0 KB 2024年02月10日 10:15",
          "身份证扫描.png PNG 图像 224.6 KB 2023年10月09日 10:15"},
         153},
        // A light warning over the right half of a dark editor, its lines at the heights of the
        // editor's short lines beside it: the editor's text goes on past it as one, the
        // dialog's lines after it.
        {"real/desktop-1080-dialog",
         {40, 40, 940, 420},
         {"Friday: pay the water bill, 42.60 EUR", "- oat milk, two litres",
          "- a birthday card for Noor", "- sell the old bike online"},
         {"Unsaved changes", "week.txt has changes that are not saved yet.", "OK"},
         470},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.fixture);
        const Fixture part = fixture(QString::fromLatin1(c.fixture)).cropped(c.part);
        ASSERT_FALSE(part.image.isNull());
        const TextLayout layout = TextLayout::of(InkImage::of(part.image));
        QRect panes;
        for (const auto *texts : {&c.first, &c.second}) {
            for (const char *text : *texts)
                panes |= part.boxOf(QString::fromUtf8(text)).value_or(QRect());
        }
        for (const TextLayout::Line &line : layout.lines()) {
            const int middle = line.box.center().y();
            if (middle >= panes.top() && middle <= panes.bottom() && line.box.left() < c.edge
                && line.box.right() > c.edge)
                ADD_FAILURE() << "a line across the panes' edge at " << line.box.left() << ","
                              << line.box.top();
        }
        std::vector<Placed> placed;
        for (const auto *texts : {&c.first, &c.second}) {
            for (const char *text : *texts) {
                SCOPED_TRACE(text);
                const std::optional<Placed> place = placeOf(layout.lines(), part, text);
                ASSERT_TRUE(place.has_value());
                placed.push_back(*place);
            }
        }
        // In order, the first pane's before the second's, and never interleaved.
        for (size_t i = 1; i < placed.size(); ++i)
            EXPECT_LT(placed[i - 1].index, placed[i].index) << "line " << i;
        const std::int32_t firstPane = placed.front().block;
        const std::int32_t secondPane = placed.back().block;
        EXPECT_NE(firstPane, secondPane);
        for (qsizetype i = 0; i < layout.lines().size(); ++i) {
            if (layout.lines().at(i).block == secondPane) {
                EXPECT_GT(i, placed[c.first.size() - 1].index);
            }
        }
    }
}

TEST(TextLayoutTest, ABrowsersBarsComeOutTopDownAndEachBoxOfItsToolBarTogether)
{
    // dillo: its menu's button beside its address, a white field like the page below; under
    // them its tool bar, the buttons' labels under their icons and at its end two sunk boxes,
    // each a count over its label. The address comes before the tool bar, the buttons' labels
    // before the boxes, and each box's two lines together, as a block of their own.
    for (const char *name : {"real/fltk-dillo-form", "real/fltk-dillo-links"}) {
        SCOPED_TRACE(name);
        const Fixture page = fixture(QString::fromLatin1(name));
        ASSERT_FALSE(page.image.isNull());
        const QList<TextLayout::Line> lines = TextLayout::of(InkImage::of(page.image)).lines();
        std::vector<Placed> placed;
        for (const char *text :
             {"File", "Back Forw Home Reload Save Stop Book Tools", "Images", "0 of 0", "Page"}) {
            SCOPED_TRACE(text);
            const std::optional<Placed> place = placeOf(lines, page, text);
            ASSERT_TRUE(place.has_value());
            placed.push_back(*place);
        }
        const auto address
            = std::find_if(page.lines.cbegin(), page.lines.cend(), [](const auto &l) {
                  return l.second.startsWith(QLatin1String("file:"));
              });
        ASSERT_NE(address, page.lines.cend());
        const std::optional<Placed> field = placeOf(lines, page, qPrintable(address->second));
        ASSERT_TRUE(field.has_value());
        placed.insert(placed.begin() + 1, *field);
        // Blocks come out in their order, the lines of one block row by row (the menu's button
        // and the address on one row): the address before the tool bar's labels, these before
        // the boxes, each a block of its own, Images over its count, then Page.
        const auto readingPlace = [&lines](const Placed &place) {
            return std::pair(place.block, lines.at(place.index).box.center().y());
        };
        EXPECT_LE(readingPlace(placed[0]).first, readingPlace(placed[1]).first);
        EXPECT_LT(readingPlace(placed[1]), readingPlace(placed[2]));
        EXPECT_LT(placed[2].block, placed[3].block);
        EXPECT_EQ(placed[3].block, placed[4].block);
        EXPECT_LT(placed[4].block, placed[5].block);
    }
}

} // namespace
