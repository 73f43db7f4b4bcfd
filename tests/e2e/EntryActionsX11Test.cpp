// The history list's entries on a real X server with a window manager: dragged by an outside
// client (xdotool) into another application's window, and a tag renamed inside the entry's real
// menu. The list runs in this process; every outside step is started from the event loop, since
// a drag and a menu each run an event loop of their own until they end.
#include "model/images/ImagesFolder.h"
#include "model/tags/TagManager.h"
#include "platform/core/Clock.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/Scheduler.h"
#include "support/FakeFileManager.h"
#include "support/FakePasteboard.h"
#include "support/TestImages.h"
#include "support/TestSupport.h"
#include "window/ListTestSupport.h"
#include "window/tags/MenuActionTextField.h"
#include "window/tags/TagHoverContainer.h"

#include <QApplication>
#include <QMenu>
#include <QProcess>
#include <QTimer>
#include <QWindow>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

// Starts xdotool and lets it run on its own.
void xdotool(const QStringList &arguments)
{
    // Returns at once so the event loop keeps running; the exit status is never checked, so a
    // failed command only shows as a wait that times out.
    QProcess::startDetached(QStringLiteral("xdotool"), arguments);
}

// The two coordinates as separate arguments, x then y, in the order mousemove takes them.
QStringList point(QPoint p)
{
    return {QString::number(p.x()), QString::number(p.y())};
}

// Runs each step's action once its condition holds, in order, from a timer: it goes on while
// a drag or a menu has its own event loop.
class Steps
{
public:
    struct Step
    {
        std::function<bool()> ready;
        std::function<void()> run;
    };

    // Every 20 ms the timer runs at most one step, and only the next one, once its ready() is
    // true; the index moves on only after run(), so steps never overlap or skip.
    explicit Steps(QList<Step> steps)
        : m_steps(std::move(steps))
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            if (m_next < m_steps.size() && m_steps.at(m_next).ready())
                m_steps.at(m_next++).run();
        });
        m_timer.start(20);
    }
    // Also true for an empty list.
    bool finished() const { return m_next == m_steps.size(); }

private:
    QList<Step> m_steps;
    qsizetype m_next = 0;
    QTimer m_timer;
};

// The other application: a window that takes drops and prints what it got.
class DropTargetApplication
{
public:
    explicit DropTargetApplication(const QStringList &arguments = {})
    {
        // Collects whole lines only; chopped(1) drops the newline at the end of each.
        QObject::connect(&m_process, &QProcess::readyReadStandardOutput, [this] {
            while (m_process.canReadLine())
                m_lines.append(QString::fromUtf8(m_process.readLine()).chopped(1));
        });
        // Its diagnostics go with the test's own.
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(QStringLiteral(DROP_TARGET_WINDOW), arguments);
    }
    // Kills and awaits the process so that each target ends before the next is started.
    ~DropTargetApplication()
    {
        m_process.kill();
        m_process.waitForFinished();
    }

    bool waitUntilReady()
    {
        // Up to 10 s for the "ready" line.
        return waitUntil([this] { return !line("ready").isNull(); }, 10s);
    }
    QPoint centre() const
    {
        // The line reads "ready x y width height"; for "ready 100 50 200 80" the rectangle's
        // centre is (199, 89).
        const QStringList parts = line("ready").split(u' ');
        return QRect(parts.at(1).toInt(), parts.at(2).toInt(), parts.at(3).toInt(),
                     parts.at(4).toInt())
            .center();
    }
    bool hasLine(const QString &text) const { return m_lines.contains(text); }
    // The bytes received in a format; none when the drop did not offer it.
    std::optional<QByteArray> received(const QString &format) const
    {
        // The format's line carries base64 after "format ", so mid(size + 1) drops the name and
        // the space.
        const QString found = line(format.toLatin1());
        if (found.isNull())
            return std::nullopt;
        return QByteArray::fromBase64(found.mid(format.size() + 1).toLatin1());
    }
    const QStringList &lines() const { return m_lines; }

private:
    // First line equal to head, or starting with head and a space; a null QString when none, which
    // callers test with isNull.
    QString line(const QByteArray &head) const
    {
        for (const QString &line : m_lines) {
            if (line == QLatin1String(head) || line.startsWith(QLatin1String(head + ' ')))
                return line;
        }
        return {};
    }

    QProcess m_process;
    QStringList m_lines;
};

class EntryActionsX11 : public ::testing::Test
{
protected:
    void makeList(const QList<ClipboardItem> &stored)
    {
        // The list's history is built from the given items.
        environment = std::make_unique<ListEnvironment>(
            std::vector<ClipboardItem>(stored.cbegin(), stored.cend()));
        tags = std::make_unique<TagManager>(environment->defaults);
        // The selection and other callbacks do nothing; only the list's own drag and menu are
        // exercised.
        list = std::make_unique<ClipboardTableViewController>(
            environment->history->items(), [](const ClipboardItem &) {}, [](const QUuid &) {},
            [](const ClipboardItem &, QWidget *) {},
            ClipboardTableViewController::Services {
                .history = *environment->history,
                .defaults = environment->defaults,
                .scheduler = Scheduler::main(),
                .clock = Clock::system(),
                .applications = environment->applications,
                .searchForms = environment->searchForms,
                .languageCode = [] { return QStringLiteral("en"); },
                .beep = [] {},
            });
        // Fakes for the actions; the tags manager is the one the rename test checks.
        list->setActionServices({
            .pasteboard = pasteboard,
            .fileManager = fileManager,
            .tags = *tags,
            .notifications = notifications,
        });
        // A fixed size and place, shown and exposed before any row position is taken, so the
        // screen points handed to xdotool are real.
        QWidget *view = list->tableView();
        view->setWindowTitle(QStringLiteral("Larkspool history list"));
        view->resize(420, 400);
        view->move(60, 60);
        view->show();
        ASSERT_TRUE(waitUntil(
            [view] { return view->windowHandle() && view->windowHandle()->isExposed(); }));
    }

    void TearDown() override
    {
        // The list goes before the history is drained; the remaining queued events are then
        // processed.
        list.reset();
        if (environment)
            environment->history->waitForPendingWork();
        QCoreApplication::processEvents();
    }

    QPoint rowCentre(int row) const
    {
        // The row centre in global screen coordinates, as xdotool expects.
        QListView *view = list->tableView();
        return view->viewport()->mapToGlobal(
            view->visualRect(view->model()->index(row, 0)).center());
    }

    // Drags a row onto the drop target, as one gesture of one outside client paced like a
    // hand, and waits for the target to report the drop.
    void dragRow(int row, DropTargetApplication &target)
    {
        // Press at the row, move through five points with 0.15 s between moves, then wait 0.4 s
        // before releasing: about 1.15 s in all, from a single process.
        const QPoint from = rowCentre(row);
        const QPoint to = target.centre();
        QStringList gesture = QStringList {QStringLiteral("mousemove")} + point(from)
            + QStringList {QStringLiteral("mousedown"), QStringLiteral("1")};
        for (const QPoint step :
             {from + QPoint(12, 4), from + QPoint(30, 8), (from + to) / 2, to, to + QPoint(3, 3)}) {
            gesture += QStringList {QStringLiteral("sleep"), QStringLiteral("0.15"),
                                    QStringLiteral("mousemove")}
                + point(step);
        }
        gesture += {QStringLiteral("sleep"), QStringLiteral("0.4"), QStringLiteral("mouseup"),
                    QStringLiteral("1")};
        // One xdotool run carries the whole gesture, so its timing is kept while the drag's own
        // event loop runs here.
        xdotool(gesture);
        ASSERT_TRUE(waitUntil([&] { return target.hasLine(QStringLiteral("dropped")); }, 20s))
            << target.lines().join(u'\n').toStdString();
    }

    std::unique_ptr<ListEnvironment> environment;
    std::unique_ptr<TagManager> tags;
    std::unique_ptr<ClipboardTableViewController> list;
    FakePasteboard pasteboard;
    FakeFileManager fileManager;
    NotificationCenter notifications;
};

TEST_F(EntryActionsX11, EntriesDraggedIntoAnotherApplicationArriveAsTextImageAndFile)
{
    QTemporaryDir files;
    const QString path = files.filePath(QStringLiteral("notes.txt"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    QImage picture(24, 16, QImage::Format_RGB32);
    picture.fill(Qt::darkMagenta);
    picture.setPixelColor(3, 5, Qt::yellow);
    // A non-ASCII character checks that the text arrives as UTF-8.
    const ClipboardItem text = textItem(QStringLiteral("dragged text ✓"));
    const ClipboardItem image = makeItem(ClipboardContentType::image, std::nullopt, [](auto &f) {
        f.imageFileName = QStringLiteral("p.png");
    });
    const ClipboardItem fileItem
        = makeItem(ClipboardContentType::file, path, [&](auto &f) { f.filePath = path; });
    makeList({text, image, fileItem});
    // The image's file is written after the list is built; the drag reads it from the images
    // folder.
    ASSERT_TRUE(environment->history->imagesFolder().writeFile(QStringLiteral("p.png"),
                                                               encodedImage(picture, "png")));

    {
        DropTargetApplication target;
        ASSERT_TRUE(target.waitUntilReady());
        dragRow(0, target);
        EXPECT_EQ(target.received(QStringLiteral("text/plain")),
                  QStringLiteral("dragged text ✓").toUtf8());
    }
    {
        DropTargetApplication target;
        ASSERT_TRUE(target.waitUntilReady());
        dragRow(1, target);
        const std::optional<QByteArray> png = target.received(QStringLiteral("image/png"));
        ASSERT_TRUE(png) << target.lines().join(u'\n').toStdString();
        // PNG is lossless, so after conversion to RGB32 the decoded image must equal the original
        // pixel for pixel.
        EXPECT_EQ(QImage::fromData(*png, "PNG").convertToFormat(QImage::Format_RGB32), picture);
    }
    {
        DropTargetApplication target;
        ASSERT_TRUE(target.waitUntilReady());
        dragRow(2, target);
        const std::optional<QByteArray> urls = target.received(QStringLiteral("text/uri-list"));
        ASSERT_TRUE(urls) << target.lines().join(u'\n').toStdString();
        // trimmed() drops the line end that follows the URL.
        EXPECT_EQ(QUrl::fromEncoded(urls->trimmed()), QUrl::fromLocalFile(path));
    }
}

TEST_F(EntryActionsX11, AJpegImageDroppedOnAnApplicationThatTakesOnlyPngArrivesAsPng)
{
    QImage picture(40, 30, QImage::Format_RGB32);
    picture.fill(QColor(40, 120, 200));
    // A yellow diagonal at y = x*3/4, e.g. pixel (8, 6).
    for (int x = 0; x < 40; ++x)
        picture.setPixelColor(x, x * 3 / 4, Qt::yellow);
    const QByteArray jpeg = encodedImage(picture, "jpeg");
    const ClipboardItem image = makeItem(ClipboardContentType::image, std::nullopt, [](auto &f) {
        f.imageFileName = QStringLiteral("photo.jpg");
    });
    makeList({image});
    ASSERT_TRUE(environment->history->imagesFolder().writeFile(QStringLiteral("photo.jpg"), jpeg));

    // This target accepts image/png only.
    DropTargetApplication target({QStringLiteral("--only"), QStringLiteral("image/png")});
    ASSERT_TRUE(target.waitUntilReady());
    dragRow(0, target);
    const std::optional<QByteArray> png = target.received(QStringLiteral("image/png"));
    ASSERT_TRUE(png) << target.lines().join(u'\n').toStdString();
    // The PNG signature at the start of the bytes.
    EXPECT_TRUE(png->startsWith("\x89PNG"));
    // The stored picture, pixel for pixel, as the JPEG decodes.
    EXPECT_EQ(QImage::fromData(*png, "PNG").convertToFormat(QImage::Format_RGB32),
              QImage::fromData(jpeg, "JPEG").convertToFormat(QImage::Format_RGB32));
}

TEST_F(EntryActionsX11, ReturnInAChipRenamesTheTagOnceAndClosesTheMenu)
{
    makeList(
        {textItem(QStringLiteral("tagged"), [](auto &f) { f.tags = {QStringLiteral("Work")}; })});
    tags->addTag(QStringLiteral("Home"));
    tags->addTag(QStringLiteral("Work"));
    // Lets the notifications from adding the tags be delivered before the observer starts
    // counting.
    QCoreApplication::processEvents();
    int changes = 0;
    const ScopedObserver observer(TagManager::tagsDidChangeNotification,
                                  [&changes](const auto &) { ++changes; });

    // A QPointer so that the later steps see null if the chip is deleted.
    QPointer<TagHoverContainer> chip;
    // The active popup as a QMenu, or null when none is open.
    const auto popup = [] { return qobject_cast<QMenu *>(QApplication::activePopupWidget()); };
    Steps steps({
        {[] { return true; },
         [&] {
             xdotool(QStringList {QStringLiteral("mousemove")} + point(rowCentre(0))
                     + QStringList {QStringLiteral("click"), QStringLiteral("3")});
         }},
        // The entry's menu is open: right-click the "Work" chip.
        {[&] { return popup() && !popup()->findChildren<TagHoverContainer *>().isEmpty(); },
         [&] {
             // Picks the chip showing "Work" among those in the entry's menu.
             for (TagHoverContainer *candidate : popup()->findChildren<TagHoverContainer *>()) {
                 if (candidate->tagText() == QStringLiteral("Work"))
                     chip = candidate;
             }
             xdotool(QStringList {QStringLiteral("mousemove")}
                     + point(chip->mapToGlobal(chip->rect().center()))
                     + QStringList {QStringLiteral("click"), QStringLiteral("3")});
         }},
        // The chip's own menu: Rename.
        {[&] { return popup() && popup()->findChildren<TagHoverContainer *>().isEmpty(); },
         [&] {
             // The chip's own menu contains no chips, and its first action is Rename.
             QMenu *menu = popup();
             const QRect item = menu->actionGeometry(menu->actions().first());
             xdotool(QStringList {QStringLiteral("mousemove")}
                     + point(menu->mapToGlobal(item.center()))
                     + QStringList {QStringLiteral("click"), QStringLiteral("1")});
         }},
        {[&] { return chip && chip->isEditing() && chip->editField()->hasFocus(); },
         [&] {
             // Typed with 20 ms between keys into the focused edit field.
             xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"),
                      QStringLiteral("Office")});
         }},
        {[&] { return chip && chip->editField()->text() == QStringLiteral("Office"); },
         [&] {
             xdotool({QStringLiteral("key"), QStringLiteral("Return")});
         }},
    });
    // Waits for every step to have run and for the new name to exist.
    ASSERT_TRUE(waitUntil(
        [&] { return steps.finished() && tags->tagNames().contains(QStringLiteral("Office")); },
        20s))
        << tags->tagNames().join(u',').toStdString();
    // Return must also close the menu.
    ASSERT_TRUE(waitUntil([&] { return popup() == nullptr; }, 5s));
    // "Work" is replaced by "Office" in its place, after "Home".
    EXPECT_EQ(tags->tagNames(), (QStringList {QStringLiteral("Home"), QStringLiteral("Office")}));
    // The entry's own tag follows the rename.
    EXPECT_EQ(list->tagActions().currentTags(list->filteredItems().at(0).id),
              QStringList {QStringLiteral("Office")});
    // One rename: announced at once and once more by the save.
    ASSERT_TRUE(waitUntil([&] { return changes == 2; }, 5s));
    // Any further pending notification is delivered first, so a third change would show here.
    QCoreApplication::processEvents();
    EXPECT_EQ(changes, 2);
}

} // namespace
