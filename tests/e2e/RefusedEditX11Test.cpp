// An edit of a long text that the history refuses, on a full or a read-only file system of its
// own, saved with Ctrl+S and left with Escape through the real window, keys and tray: the user
// is told in the preview, at the entry's row and, once the window is gone, in the tray.
#include "HistoryWindowX11Fixture.h"
#include "LarkspoolRun.h"
#include "TrayHost.h"
#include "preview/ClipboardTextPreviewController.h"
#include "support/OutsideClient.h"
#include "support/ScopedSmallFileSystem.h"
#include "support/TestSupport.h"
#include "support/WindowPixels.h"

#include <QDir>
#include <QDirIterator>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdlib>
#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

enum class Disk
{
    full,
    readOnly,
    // Room enough: the edit is stored.
    roomy,
};

struct RefusalCase
{
    const char *name;
    // The history kept in the JSON file instead of the database.
    bool json;
    Disk disk;
    // Escape is pressed with Ctrl+S, before the store answers; else once it has.
    bool escapeAtOnce;
};

// The preview's footer, where the character count (left) and the hint (right) are written.
QRect footer(const QImage &picture)
{
    return QRect(18, picture.height() - 30, picture.width() - 36, 22);
}

// The preview counts the characters of a text once it is laid out, and can be edited then.
bool showsCharacterCount(const QImage &picture)
{
    const QRect area = footer(picture).adjusted(0, 0, -picture.width() / 2, 0);
    return !picture.isNull()
        && WindowPixels::inkCount(picture, area, WindowPixels::dominantColor(picture, area)) > 20;
}

// The hint line is written in orange while it says why an edit was not saved.
bool showsOrangeHint(const QImage &picture)
{
    if (picture.isNull())
        return false;
    const QRect area = footer(picture).adjusted(picture.width() / 3, 0, 0, 0);
    int orange = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor pixel = picture.pixelColor(x, y);
            if (pixel.red() > 200 && pixel.green() > 90 && pixel.green() < 190 && pixel.blue() < 90)
                ++orange;
        }
    }
    return orange > 20;
}

// The list of one entry, and no preview over it, even a fading one: nothing below the first
// row.
bool showsListOfOne(const QImage &picture)
{
    const int rowsTop = ClipboardTextPreviewController::searchAreaHeight;
    return !picture.isNull()
        && !WindowPixels::holdsText(
            picture,
            QRect(28, rowsTop + 76, picture.width() - 56, picture.height() - rowsTop - 90));
}

// The header's buttons: Edit alone, or Save and Cancel while editing.
QImage headerButtons(const QImage &picture)
{
    return picture.copy(QRect(picture.width() - 140,
                              ClipboardTextPreviewController::searchAreaHeight + 12, 100, 30));
}

class LarkspoolRefusedEdit : public HistoryWindowX11,
                             public ::testing::WithParamInterface<RefusalCase>
{
protected:
    const QString folder = home.filePath(QStringLiteral("data/larkspool"));

    // The bytes of every file under the history's folder.
    qint64 storedBytes() const
    {
        qint64 bytes = 0;
        QDirIterator files(folder, QDir::Files, QDirIterator::Subdirectories);
        while (files.hasNext())
            bytes += files.nextFileInfo().size();
        return bytes;
    }
};

} // namespace

TEST_P(LarkspoolRefusedEdit, IsToldInThePreviewAtTheRowAndInTheTrayOnceTheWindowIsGone)
{
    const RefusalCase edit = GetParam();
    ASSERT_TRUE(QDir().mkpath(folder));
    ScopedSmallFileSystem disk(folder, "24m");
    if (!disk.isMounted())
        GTEST_SKIP() << "no file system of its own for the history: " << disk.failure();
    // A folder where the database would be: the history is kept in the JSON file instead.
    if (edit.json) {
        ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("/clipboard_history.store")));
    }
    TrayHost tray;
    ASSERT_TRUE(tray.waitUntilReady()) << "trayer did not take the system tray";

    QString text;
    for (int word = 0; text.size() < 3'000'000; ++word)
        text += QStringLiteral("word%1 ").arg(word % 997);
    app = std::make_unique<LarkspoolRun>(home);
    ASSERT_TRUE(app->waitUntilReady());
    {
        const XclipCopy copy(QStringLiteral("UTF8_STRING"), text.toUtf8());
        ASSERT_TRUE(app->waitForLine(QStringLiteral("New clipboard item: text"), 1, 30s))
            << app->lines().join(u'\n').toStdString();
        ASSERT_TRUE(waitUntil([&] { return storedBytes() >= text.size(); }, 30s))
            << "the copy did not reach the disk";
    }
    switch (edit.disk) {
    case Disk::full:
        ASSERT_TRUE(ScopedSmallFileSystem::fillUp(folder + QStringLiteral("/filler")));
        break;
    case Disk::readOnly:
        ASSERT_TRUE(disk.remountReadOnly()) << disk.failure();
        break;
    case Disk::roomy:
        break;
    }

    // The entry's row as listed and selected, then the entry previewed, edited once its text
    // is laid out, and saved.
    openHistoryWithHotKey();
    const std::optional<QString> history = historyWindow();
    ASSERT_TRUE(history);
    clickInWindow(*history, 340, 136);
    const QImage unmarked = rowTypeLine(settledPicture(*history), 0);
    key(QStringLiteral("space"));
    ASSERT_TRUE(waitUntil([&] { return showsCharacterCount(windowPicture(*history)); }, 30s))
        << "the preview did not lay the text out";
    clickInWindow(*history, 614, 128);
    ASSERT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("ctrl+Home")}));
    ASSERT_TRUE(xdotool({QStringLiteral("type"), QStringLiteral("EDITED-")}));
    QStringList keys {QStringLiteral("key"), QStringLiteral("ctrl+s")};
    if (edit.escapeAtOnce)
        keys.append(QStringLiteral("Escape"));
    ASSERT_TRUE(xdotool(keys));
    ASSERT_TRUE(app->waitForLineStartingWith(QStringLiteral("Saving an edit of entry"), 10s))
        << app->lines().join(u'\n').toStdString();
    const QString answer = edit.disk == Disk::roomy ? QStringLiteral("Saved the edit of entry")
                                                    : QStringLiteral("The edit of entry");
    ASSERT_TRUE(app->waitForLineStartingWith(answer, 30s))
        << app->lines().join(u'\n').toStdString();

    const auto escape = [] { return xdotool({QStringLiteral("key"), QStringLiteral("Escape")}); };
    const auto keep = [](const QImage &picture) { return keptPicture(picture).toStdString(); };
    if (!edit.escapeAtOnce) {
        // The editor keeps the text and says why; Escape puts the text back, and the hint
        // stays.
        ASSERT_TRUE(waitUntil([&] { return showsOrangeHint(windowPicture(*history)); }, 10s))
            << keep(windowPicture(*history));
        const QImage editing = headerButtons(windowPicture(*history));
        ASSERT_TRUE(escape());
        QImage reverted;
        ASSERT_TRUE(waitUntil(
            [&] {
                reverted = windowPicture(*history);
                return !reverted.isNull() && headerButtons(reverted) != editing;
            },
            10s))
            << "Escape did not end the editing";
        EXPECT_TRUE(showsOrangeHint(reverted)) << keep(reverted);
        ASSERT_TRUE(escape());
    }
    // The list is back (a preview that got the answer first is closed with one more Escape).
    QImage list;
    const bool refused = edit.disk != Disk::roomy;
    const bool listed = waitUntil(
        [&] {
            list = windowPicture(*history);
            if (edit.escapeAtOnce && refused && showsOrangeHint(list)) {
                escape();
                return false;
            }
            return showsListOfOne(list) && differ(rowTypeLine(list, 0), unmarked) == refused;
        },
        10s);
    EXPECT_TRUE(listed) << "the row is " << (refused ? "not " : "") << "marked: " << keep(list);

    // The window goes; the tray says what its row said. On a busy machine an Escape that comes
    // while the preview is still being taken down is the preview's, so it is pressed again, a
    // few times at most, while the window stays.
    ASSERT_TRUE(escape());
    bool gone = false;
    for (int attempt = 0; !gone && attempt < 3; ++attempt) {
        gone = waitUntil([] { return !visibleWindow(historyTitle).has_value(); }, 5s);
        if (!gone)
            ASSERT_TRUE(escape());
    }
    ASSERT_TRUE(gone || waitUntil([] { return !visibleWindow(historyTitle).has_value(); }, 5s));
    const QString told = QStringLiteral("Told the user: Not saved: The edit was not saved: ");
    if (refused) {
        EXPECT_TRUE(app->waitForLineStartingWith(told, 10s))
            << app->lines().join(u'\n').toStdString();
        EXPECT_TRUE(waitUntil(showsLarkspoolBubble, 10s)) << "no message at the tray icon";
        // Once.
        EXPECT_EQ(std::count_if(app->lines().cbegin(), app->lines().cend(),
                                [&told](const QString &line) { return line.startsWith(told); }),
                  1)
            << app->lines().join(u'\n').toStdString();
    } else {
        EXPECT_FALSE(app->waitForLineStartingWith(told, 0s))
            << app->lines().join(u'\n').toStdString();
    }
    ASSERT_TRUE(app->terminate(40s));
}

INSTANTIATE_TEST_SUITE_P(
    FullOrReadOnly, LarkspoolRefusedEdit,
    ::testing::Values(RefusalCase {"DatabaseFullEscapeAfterTheAnswer", false, Disk::full, false},
                      RefusalCase {"DatabaseFullEscapeWithCtrlS", false, Disk::full, true},
                      RefusalCase {"JsonReadOnlyEscapeAfterTheAnswer", true, Disk::readOnly, false},
                      RefusalCase {"DatabaseRoomyEscapeWithCtrlS", false, Disk::roomy, true}),
    [](const ::testing::TestParamInfo<RefusalCase> &info) { return std::string(info.param.name); });
