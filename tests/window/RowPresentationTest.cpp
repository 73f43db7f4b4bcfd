/*
 * Tests how RowPresenter turns clipboard items into row presentations, meaning the icon, symbol,
 * content text, type line, badge, favourite tooltip and store-failure notice, and how the history
 * list's view draws them. Each test works in its own ListEnvironment with English as the interface
 * language. The rendered tests show a real view, grab its viewport into an image, scale logical
 * points by the device pixel ratio, and compare pixels loosely so that antialiasing still passes.
 * One test checks the relative time words in English and Chinese.
 */
#include "ListTestSupport.h"
#include "l10n/LanguageManager.h"
#include "support/LaidOutText.h"
#include "support/QtPrinters.h"
#include "support/TestImages.h"
#include "support/TrapFifo.h"
#include "window/Appearance.h"
#include "window/list/rows/ClipboardRowDelegate.h"
#include "window/list/rows/RelativeTimeFormatter.h"
#include "window/list/rows/RowPresenter.h"

#include <QHelpEvent>
#include <QPainter>
#include <QTest>
#include <QToolTip>

#include <gtest/gtest.h>

namespace {
class RowPresentationTest : public ::testing::Test
{
protected:
    // Setting the language before any row is presented makes the English words the cases expect.
    RowPresentationTest() { LanguageManager::shared().setLanguage(AppLanguage::english); }

    ListEnvironment environment;
    RowPresenter presenter {environment.applications, environment.scheduler,
                            [] { return QStringLiteral("en"); }};
};

// Colours match when every channel is within 39, so (230, 20, 20) counts as red while a grey
// background does not.
bool near(const QColor &a, const QColor &b)
{
    return std::abs(a.red() - b.red()) < 40 && std::abs(a.green() - b.green()) < 40
        && std::abs(a.blue() - b.blue()) < 40;
}
} // namespace

TEST_F(RowPresentationTest, EachKindShowsItsIconLinesAndStar)
{
    // The desktop entry gives org.example.Notes the name Notes, which the first case expects in
    // its type line and as a badge.
    installDesktopEntry(QStringLiteral("org.example.Notes"), QStringLiteral("Notes"));
    using Icon = RowPresentation::Icon;
    using SymbolIcons::Symbol;
    // Each case gives the expected icon kind, symbol, content, whether the content is drawn in the
    // secondary colour, and the type line.
    const struct
    {
        const char *name;
        ClipboardItem item;
        Icon icon;
        Symbol symbol;
        QString content;
        bool secondary;
        QString typeLine;
    } cases[] = {
        {"markup stays text",
         textItem(QStringLiteral("<b>bold</b> &x"),
                  [](auto &f) {
                      // A remote entry adds REMOTE to the type line, after the kind.
                      f.isRemoteClipboard = true;
                      f.sourceAppBundleID = QStringLiteral("org.example.Notes");
                      // With three tags the type line shows the first two, each isolated, then
                      // "+1" for the rest; markup in the text and the tags stays literal.
                      f.tags = {QStringLiteral("work"), QStringLiteral("<i>home</i>"),
                                QStringLiteral("later")};
                  }),
         Icon::symbol, Symbol::text, "<b>bold</b> &x", false,
         "TEXT · REMOTE · " + isolated("Notes") + " · " + isolated("work") + " · "
             + isolated("<i>home</i>") + " · +1"},
        {"blank text", textItem(QStringLiteral("  \n ")), Icon::symbol, Symbol::text, "Text", true,
         "TEXT"},
        {"image", makeItem(ClipboardContentType::image, std::nullopt), Icon::thumbnail,
         Symbol::photo, "[Image]", true, "IMAGE"},
        {"file",
         makeItem(ClipboardContentType::file, std::nullopt,
                  [](auto &f) { f.filePath = QStringLiteral("/home/u/Report <final>.pdf"); }),
         Icon::file, Symbol::document, "Report <final>.pdf", false, "FILE"},
        {"file without path", makeItem(ClipboardContentType::file, std::nullopt), Icon::symbol,
         Symbol::document, "File", true, "FILE"},
        {"link",
         makeItem(ClipboardContentType::url, QStringLiteral("https://example.org"),
                  [](auto &f) {
                      // With only two tags both are shown and no count follows them.
                      f.tags = {QStringLiteral("a"), QStringLiteral("b")};
                  }),
         Icon::symbol, Symbol::link, "https://example.org", false,
         "LINK · " + isolated("a") + " · " + isolated("b")},
        {"mixed", makeItem(ClipboardContentType::mixed, std::nullopt), Icon::symbol, Symbol::mixed,
         "Mixed", true, "MIXED"},
    };
    for (const auto &c : cases) {
        const RowPresentation row = presenter.present(c.item);
        EXPECT_EQ(row.icon, c.icon) << c.name;
        EXPECT_EQ(row.symbol, c.symbol) << c.name;
        EXPECT_EQ(row.content, c.content) << c.name;
        EXPECT_EQ(row.contentUsesSecondaryColor, c.secondary) << c.name;
        EXPECT_EQ(row.typeLine, c.typeLine) << c.name;
        // A badge appears only when the item names a source application, which here is the first
        // case alone.
        EXPECT_EQ(row.badge.has_value(), c.item.sourceAppBundleID.has_value()) << c.name;
    }
    const ClipboardItem favourite
        = textItem(QStringLiteral("x"), [](auto &f) { f.isFavorite = true; });
    EXPECT_TRUE(presenter.present(favourite).isFavorite);
    // The tooltip names what a click on the star would do, so a favourite offers Unfavorite.
    EXPECT_EQ(presenter.present(favourite).favoriteToolTip, "Unfavorite");
    EXPECT_EQ(presenter.present(textItem(QStringLiteral("x"))).favoriteToolTip, "Favorite");
}

TEST(RelativeTimeFormatterTest, ShortWordsInTheInterfaceLanguage)
{
    const QDateTime now = QDateTime::fromSecsSinceEpoch(1'700'000'000, Qt::UTC);
    const struct
    {
        qint64 secondsAgo;
        const char *english;
        const char *chinese;
    } cases[] = {
        {-30, "now", "现在"},
        {10, "now", "现在"},
        {5 * 60, "5 min. ago", "5分钟前"},
        {3 * 3600, "3 hr. ago", "3小时前"},
        {86400, "yesterday", "昨天"},
        {3 * 86400, "3 days ago", "3天前"},
        {8 * 86400, "last week", "上周"},
        {100 * 86400, "3 mo. ago", "3个月前"},
        {800 * 86400, "2 yr. ago", "2年前"},
    };
    for (const auto &c : cases) {
        // A negative secondsAgo puts the time in the future: -30 is 30 seconds ahead of now and
        // must still read "now".
        const QDateTime time = now.addSecs(-c.secondsAgo);
        EXPECT_EQ(RelativeTimeFormatter::format(time, now, QStringLiteral("en")), c.english);
        EXPECT_EQ(RelativeTimeFormatter::format(time, now, QStringLiteral("zh-Hans")),
                  QString::fromUtf8(c.chinese));
    }
}

TEST_F(RowPresentationTest, ARightToLeftOverrideInATagReordersNothingElseOfTheLine)
{
    // U+202E is a right-to-left override; it opens the first tag, which is otherwise plain text.
    const QString override = QChar(0x202E) + QStringLiteral("gnp.exe");
    const ClipboardItem item = textItem(QStringLiteral("x"), [&](auto &f) {
        f.tags = {override, QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d")};
    });
    // The type line is laid out as text so that the positions of its pieces can be compared from
    // left to right.
    const LaidOutText line(presenter.present(item).typeLine);
    // The rest of the line keeps its order left to right: the kind, the second tag, "+2".
    EXPECT_LT(line.x(QStringLiteral("TEXT")), line.x(QStringLiteral("b")));
    EXPECT_LT(line.x(QStringLiteral("b")), line.x(QStringLiteral("+2")));
    // The count must also read "+2" and not have its two characters swapped.
    EXPECT_LT(line.x(QStringLiteral("+")), line.x(QStringLiteral("2")));
}

TEST(RenderedRowsTest, ARowTheStoreRefusedSaysNotSavedInRedAndWhyInItsTooltip)
{
    LanguageManager::shared().setLanguage(AppLanguage::english);
    ListEnvironment environment;
    ClipboardItem refused = textItem(QStringLiteral("refused"));

    RowPresenter presenter(environment.applications, environment.scheduler,
                           [] { return QStringLiteral("en"); });
    using Kind = ClipboardItem::StoreFailure::Kind;
    const struct
    {
        Kind kind;
        const char *notice;
        const char *toolTip;
    } kinds[] = {
        {Kind::notSaved, "NOT SAVED", "Not saved: database or disk is full"},
        {Kind::notDeleted, "NOT DELETED", "Not deleted: database or disk is full"},
        {Kind::damaged, "DAMAGED", "Damaged: database or disk is full"},
    };
    for (const auto &kind : kinds) {
        // The kind chooses the notice word and the tooltip's prefix, and the reason follows the
        // colon.
        refused.storeFailure = {kind.kind, QStringLiteral("database or disk is full")};
        const RowPresentation row = presenter.present(refused);
        EXPECT_EQ(row.notice, QLatin1String(kind.notice));
        EXPECT_EQ(row.noticeToolTip, QLatin1String(kind.toolTip));
        // The notice stays out of the type line, which still holds only the kind.
        EXPECT_EQ(row.typeLine, QStringLiteral("TEXT"));
    }
    // The rendered part uses notSaved again, so the tooltip expected below starts with Not saved.
    refused.storeFailure = {Kind::notSaved, QStringLiteral("database or disk is full")};
    const QList<ClipboardItem> items {refused, textItem(QStringLiteral("kept"))};
    EXPECT_TRUE(presenter.present(items.at(1)).notice.isEmpty());

    ClipboardTableViewController list(items, {}, {}, {}, environment.services());
    ClipboardTableView *view = list.tableView();
    // The view is sized for two rows of 72 pixels each.
    view->resize(680, 72 * 2);
    view->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view));
    const QImage image = view->viewport()->grab().toImage();
    // The grab may hold more pixels than logical points, so every probe point is scaled by this
    // ratio.
    const qreal ratio = image.devicePixelRatio();
    // Red is drawn on the type line of the refused row only, where the line starts.
    const auto redOnTypeLine = [&](int rowIndex) {
        const QRect rect = view->visualRect(view->model()->index(rowIndex, 0));
        // The band runs from 4 to 16 points below the row's centre and from x 60 to 139, where the
        // type line starts; a pixel with red above 150 and green and blue below 110 counts as red.
        for (int y = rect.center().y() + 4; y <= rect.center().y() + 16; ++y) {
            for (int x = 60; x < 140; ++x) {
                const QColor pixel = image.pixelColor(QPoint(x, y) * ratio);
                if (pixel.red() > 150 && pixel.green() < 110 && pixel.blue() < 110)
                    return true;
            }
        }
        return false;
    };
    EXPECT_TRUE(redOnTypeLine(0));
    EXPECT_FALSE(redOnTypeLine(1));

    // Over the row, the tooltip tells why.
    const QRect first = view->visualRect(view->model()->index(0, 0));
    // sendEvent delivers the help event at once, so the tooltip text is already set when it is
    // checked.
    QHelpEvent help(QEvent::ToolTip, first.center(), view->viewport()->mapToGlobal(first.center()));
    QCoreApplication::sendEvent(view->viewport(), &help);
    EXPECT_EQ(QToolTip::text(), QStringLiteral("Not saved: database or disk is full"));
}

TEST(RenderedRowsTest, RowsDrawTheirThumbnailAndStarState)
{
    ListEnvironment environment;
    const QString images = environment.history->imagesDirectoryURL();
    QFile red(images + QStringLiteral("/red.png"));
    ASSERT_TRUE(red.open(QIODevice::WriteOnly));
    red.write(encodedImage(QSize(400, 300), Qt::red));
    red.close();
    // An image outside the images folder that a crafted name points at.
    QFile outside(images + QStringLiteral("/../outside.png"));
    ASSERT_TRUE(outside.open(QIODevice::WriteOnly));
    outside.write(encodedImage(QSize(40, 40), Qt::red));
    outside.close();
    // A thumbnail replaced by a FIFO: a reader opening it would wait for good.
    const TrapFifo fifo(images + QStringLiteral("/fifo_thumb.jpg"));
    ASSERT_TRUE(fifo.isMade());

    // Rows in order: favourite, plain, red image, missing file, file outside the folder, file
    // path, FIFO thumbnail, small image bytes, large image bytes.
    const QList<ClipboardItem> items {
        textItem(QStringLiteral("<b>favourite</b>"), [](auto &f) { f.isFavorite = true; }),
        textItem(QStringLiteral("plain")),
        makeItem(ClipboardContentType::image, std::nullopt,
                 [](auto &f) { f.imageFileName = QStringLiteral("red.png"); }),
        makeItem(ClipboardContentType::image, std::nullopt,
                 [](auto &f) { f.imageFileName = QStringLiteral("missing.png"); }),
        makeItem(ClipboardContentType::image, std::nullopt,
                 [](auto &f) { f.imageFileName = QStringLiteral("../outside.png"); }),
        makeItem(ClipboardContentType::file, std::nullopt,
                 [](auto &f) { f.filePath = QStringLiteral("/tmp/notes.txt"); }),
        makeItem(ClipboardContentType::image, std::nullopt,
                 [](auto &f) {
                     f.imageFileName = QStringLiteral("red.png");
                     f.imageThumbnailFileName = QStringLiteral("fifo_thumb.jpg");
                 }),
        // New images whose files are still being written: a small one is drawn from its
        // bytes, a large one (it would hold up the window) not until its thumbnail is written.
        makeItem(ClipboardContentType::image, std::nullopt,
                 [](auto &f) { f.imageRepresentation = encodedImage(QSize(60, 40), Qt::red); }),
        makeItem(ClipboardContentType::image, std::nullopt,
                 [](auto &f) { f.imageRepresentation = encodedImage(QSize(3000, 2000), Qt::red); }),
    };
    ClipboardTableViewController list(items, {}, {}, {}, environment.services());
    ClipboardTableView *view = list.tableView();
    view->resize(680, 72 * 9);
    view->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view));
    const QImage image = view->viewport()->grab().toImage();
    const qreal ratio = image.devicePixelRatio();
    const auto pixel = [&](QPoint point) { return image.pixelColor(point * ratio); };
    const auto rowRect = [&](int row) { return view->visualRect(view->model()->index(row, 0)); };
    const QColor accent = Appearance(view->palette()).accent();

    EXPECT_TRUE(near(pixel(ClipboardRowDelegate::starRect(rowRect(0)).center()), accent));
    EXPECT_FALSE(near(pixel(ClipboardRowDelegate::starRect(rowRect(1)).center()), accent));
    // The icon's centre is 32 points from the row's left edge.
    const auto iconCentre = [&](int row) { return QPoint(16 + 16, rowRect(row).center().y()); };
    EXPECT_TRUE(near(pixel(iconCentre(2)), Qt::red));
    // Neither the missing file nor the file outside the images folder may be drawn as red.
    EXPECT_FALSE(near(pixel(iconCentre(3)), Qt::red));
    EXPECT_FALSE(near(pixel(iconCentre(4)), Qt::red));
    // The row whose thumbnail is no file shows the image file, without waiting.
    EXPECT_TRUE(near(pixel(iconCentre(6)), Qt::red));
    // The FIFO must not have been opened for reading, or drawing would have waited on it.
    EXPECT_FALSE(fifo.caughtAReader());
    EXPECT_TRUE(near(pixel(iconCentre(7)), Qt::red));
    // Bytes of 3000 by 2000 are not drawn, so the row shows no red until a thumbnail exists.
    EXPECT_FALSE(near(pixel(iconCentre(8)), Qt::red));
    // The display role gives back the raw text, markup included.
    EXPECT_EQ(view->model()->data(view->model()->index(0, 0), Qt::DisplayRole).toString(),
              "<b>favourite</b>");
}

TEST(RenderedRowsTest, AThumbnailAsLightOrDarkAsItsRowShowsItsEdge)
{
    // The same check runs on the default palette and on a near-black one with white text.
    for (const bool dark : {false, true}) {
        ListEnvironment environment;
        const QString images = environment.history->imagesDirectoryURL();
        QPalette palette;
        if (dark) {
            palette.setColor(QPalette::Window, QColor(0x22, 0x20, 0x20));
            palette.setColor(QPalette::WindowText, Qt::white);
        }
        const QColor background = palette.color(QPalette::Window);
        // A picture all of the row's own colour: only an outline can show where it is.
        QFile file(images + QStringLiteral("/plain.png"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The picture is filled with the row's own colour, so only an edge drawn around the
        // thumbnail can stand out.
        file.write(encodedImage(QSize(400, 300), background));
        file.close();
        const QList<ClipboardItem> items {
            makeItem(ClipboardContentType::image, std::nullopt,
                     [](auto &f) { f.imageFileName = QStringLiteral("plain.png"); })};
        ClipboardTableViewController list(items, {}, {}, {}, environment.services());
        ClipboardTableView *view = list.tableView();
        view->setPalette(palette);
        view->resize(680, 72);
        view->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view));
        // The grab is scaled into an image of the viewport's logical size, so the pixel
        // coordinates below are logical points whatever the ratio.
        QImage picture(view->viewport()->size(), QImage::Format_RGB32);
        picture.fill(background);
        QPainter(&picture).drawImage(
            0, 0, view->viewport()->grab().toImage().scaled(picture.size(), Qt::IgnoreAspectRatio));

        // Across the thumbnail's middle, from the row's edge into the picture.
        const int middle = view->visualRect(view->model()->index(0, 0)).center().y();
        double strongest = 0;
        // Scanning from x 8 to 31 crosses from the row's background into the thumbnail; a contrast
        // ratio of at least 1.3 there means an outline was drawn.
        for (int x = 8; x < 32; ++x)
            strongest = std::max(
                strongest, Appearance::contrastRatio(picture.pixelColor(x, middle), background));
        EXPECT_GE(strongest, 1.3) << (dark ? "dark" : "light");
    }
}
