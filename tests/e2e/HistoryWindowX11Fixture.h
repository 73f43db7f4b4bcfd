#pragma once

// The history window of the larkspool program on a real X server with a window manager, as a
// user meets it: another application to paste into, a compositing manager when asked, and the
// hot key, keys and clicks of outside clients.
#include "LarkspoolRun.h"
#include "platform/core/UserDefaults.h"
#include "platform/x11/X11Compositor.h"
#include "support/OutsideClient.h"
#include "support/TestSupport.h"
#include "support/WindowPixels.h"
#include "window/SearchWindowFrame.h"

#include <QDateTime>
#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <list>
#include <memory>
#include <optional>

inline const QString historyTitle = QStringLiteral("^Clipboard History$");
inline const QString targetTitle = QStringLiteral("^Larkspool paste target$");

inline std::optional<QByteArray> xdotool(const QStringList &arguments)
{
    return runOutsideClient(QStringLiteral("xdotool"), arguments);
}

// The id of the visible window with a title matching pattern, if there is one.
inline std::optional<QString> visibleWindow(const QString &pattern)
{
    const auto found = xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                QStringLiteral("--name"), pattern});
    if (!found || found->trimmed().isEmpty())
        return std::nullopt;
    return QString::fromLatin1(found->trimmed().split('\n').constFirst());
}

// The window's picture as the screen shows it now.
inline QImage windowPicture(const QString &window)
{
    const std::optional<QRect> frame = WindowPixels::windowGeometry(window);
    return frame ? WindowPixels::grabScreen(*frame) : QImage();
}

// Whether two pictures of the same size differ in more than a few pixels.
inline bool differ(const QImage &a, const QImage &b)
{
    if (a.isNull() || b.isNull() || a.size() != b.size())
        return true;
    int changed = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QColor p = a.pixelColor(x, y);
            const QColor q = b.pixelColor(x, y);
            if (std::max({std::abs(p.red() - q.red()), std::abs(p.green() - q.green()),
                          std::abs(p.blue() - q.blue())})
                > 48)
                ++changed;
        }
    }
    return changed > 10;
}

// The colour depth of a window: 32 for a translucent one.
inline int windowDepth(const QString &window)
{
    const auto info = runOutsideClient(QStringLiteral("xwininfo"), {QStringLiteral("-id"), window});
    static const QRegularExpression depth(QStringLiteral("Depth: (\\d+)"));
    const auto match = depth.match(QString::fromLatin1(info.value_or(QByteArray())));
    return match.hasMatch() ? match.captured(1).toInt() : 0;
}

inline QString activeWindowName()
{
    const auto name = xdotool({QStringLiteral("getactivewindow"), QStringLiteral("getwindowname")});
    return name ? QString::fromUtf8(name->trimmed()) : QString();
}

// A click at a point of the window, in its own coordinates.
inline bool clickInWindow(const QString &window, int x, int y)
{
    return xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), window,
                    QString::number(x), QString::number(y), QStringLiteral("click"),
                    QStringLiteral("1")})
        .has_value();
}

// Opens the preview of the newest entry as a user does: the hot key, a click on the newest row,
// then Space. The history window; none when it did not come up or the keys could not be sent.
inline std::optional<QString> previewNewestEntry()
{
    if (!xdotool({QStringLiteral("key"), QStringLiteral("super+shift+v")}))
        return std::nullopt;
    std::optional<QString> history;
    if (!waitUntil([&] { return (history = visibleWindow(historyTitle)).has_value(); },
                   std::chrono::seconds(10)))
        return std::nullopt;
    if (!clickInWindow(*history, 340, 136)
        || !xdotool({QStringLiteral("key"), QStringLiteral("space")}))
        return std::nullopt;
    return history;
}

// In the preview of a text: its Edit button (at the header's right), Ctrl+Home, the prefix typed
// at the start of the text and Ctrl+S. The preview takes them only once its text is laid out:
// the caller repeats this until the save begins.
inline void editAndSave(const QString &history, const QString &prefix)
{
    clickInWindow(history, 614, 128);
    xdotool({QStringLiteral("key"), QStringLiteral("ctrl+Home")});
    xdotool({QStringLiteral("type"), prefix});
    xdotool({QStringLiteral("key"), QStringLiteral("ctrl+s")});
}

// Another application: one window with a text field, whose text it prints at every change.
class TextFieldApplication
{
public:
    TextFieldApplication()
    {
        QObject::connect(&m_process, &QProcess::readyReadStandardOutput, [this] {
            while (m_process.canReadLine())
                m_lines.append(QString::fromUtf8(m_process.readLine()).chopped(1));
        });
        m_process.start(QStringLiteral(TEXT_FIELD_WINDOW), {});
    }
    ~TextFieldApplication()
    {
        m_process.kill();
        m_process.waitForFinished();
    }
    TextFieldApplication(const TextFieldApplication &) = delete;
    TextFieldApplication &operator=(const TextFieldApplication &) = delete;

    bool waitForText(const QString &text)
    {
        return waitUntil([&] { return m_lines.contains(text); }, std::chrono::seconds(10));
    }
    const QStringList &lines() const { return m_lines; }

private:
    QProcess m_process;
    QStringList m_lines;
};

// A compositing manager on the test display for as long as it exists.
class Compositor
{
public:
    Compositor()
    {
        m_process.setStandardOutputFile(QProcess::nullDevice());
        m_process.setStandardErrorFile(QProcess::nullDevice());
        m_process.start(QStringLiteral("xcompmgr"), {});
    }
    ~Compositor()
    {
        m_process.terminate();
        if (!m_process.waitForFinished(5000)) {
            m_process.kill();
            m_process.waitForFinished();
        }
        waitUntil([] { return !isCompositingManagerRunning(); }, std::chrono::seconds(5));
    }
    Compositor(const Compositor &) = delete;
    Compositor &operator=(const Compositor &) = delete;

    bool waitUntilRunning()
    {
        return waitUntil(isCompositingManagerRunning, std::chrono::seconds(10));
    }

private:
    QProcess m_process;
};

class HistoryWindowX11 : public ::testing::Test
{
protected:
    QTemporaryDir home;
    std::unique_ptr<TextFieldApplication> target;
    std::unique_ptr<LarkspoolRun> app;

    void SetUp() override
    {
        target = std::make_unique<TextFieldApplication>();
        ASSERT_TRUE(waitUntil([] { return visibleWindow(targetTitle).has_value(); },
                              std::chrono::seconds(10)))
            << "the other application's window did not appear";
    }

    void startLarkspoolWithTwoCopies() { startLarkspoolWithCopies({"first copy", "second copy"}); }

    // The window's frame the next start of Larkspool restores, as if the user had left it so.
    void saveWindowFrame(const QRect &frame)
    {
        const QString folder = home.filePath(QStringLiteral("config/larkspool"));
        ASSERT_TRUE(QDir().mkpath(folder));
        UserDefaults defaults(folder + QStringLiteral("/larkspool.conf"));
        SearchWindowFrame::saveSearchWindowFrame(frame, defaults);
    }

    // Texts copied in another application, oldest first.
    void startLarkspoolWithCopies(const QList<QByteArray> &texts)
    {
        app = std::make_unique<LarkspoolRun>(home);
        ASSERT_TRUE(app->waitUntilReady());
        int count = 0;
        // Each copy takes the clipboard over from the one before, which then ends by itself: an
        // owner ended by the test would leave the clipboard without one for a moment, and the
        // server may refuse the next owner a time before that end.
        std::list<XclipCopy> owners;
        for (const QByteArray &text : texts) {
            owners.emplace_back(QStringLiteral("UTF8_STRING"), text);
            ASSERT_TRUE(app->waitForLine(QStringLiteral("New clipboard item: text"), ++count))
                << app->lines().join(u'\n').toStdString();
        }
        activateTarget();
    }

    void activateTarget()
    {
        ASSERT_TRUE(xdotool({QStringLiteral("search"), QStringLiteral("--name"), targetTitle,
                             QStringLiteral("windowactivate"), QStringLiteral("--sync")}));
        ASSERT_TRUE(
            waitUntil([] { return activeWindowName() == QStringLiteral("Larkspool paste target"); },
                      std::chrono::seconds(10)));
    }

    // The hot key brings the history window up with the keyboard focus.
    void openHistoryWithHotKey()
    {
        ASSERT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("super+shift+v")}));
        ASSERT_TRUE(
            waitUntil([] { return activeWindowName() == QStringLiteral("Clipboard History"); },
                      std::chrono::seconds(10)))
            << "the history window did not come up focused; active: "
            << activeWindowName().toStdString() << "\n"
            << app->lines().join(u'\n').toStdString();
    }

    static bool waitUntilHistoryGone()
    {
        return waitUntil([] { return !visibleWindow(historyTitle).has_value(); },
                         std::chrono::seconds(10));
    }

    // A click at a point of the history window.
    static void clickInWindow(const QString &window, int x, int y)
    {
        ASSERT_TRUE(xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), window,
                             QString::number(x), QString::number(y), QStringLiteral("click"),
                             QStringLiteral("1")}));
    }

    void key(const QString &keys)
    {
        QStringList arguments {QStringLiteral("key"), QStringLiteral("--delay"),
                               QStringLiteral("50")};
        arguments.append(keys.split(u' '));
        ASSERT_TRUE(xdotool(arguments));
    }

    // The history window, up.
    std::optional<QString> historyWindow() const { return visibleWindow(historyTitle); }

    // The window's picture as the screen shows it, once it has stopped changing.
    static QImage settledPicture(const QString &window)
    {
        const QImage picture = WindowPixels::settledWindowPicture(window);
        EXPECT_FALSE(picture.isNull()) << "the history window did not settle";
        return picture;
    }

    // The list's row bands that hold text, from its top: the first rows, and no other.
    static void expectRowsDrawn(const QImage &picture, int rows)
    {
        const QRect area = listArea(picture);
        QList<int> blank;
        for (int band = rows; band < bandCount(picture); ++band)
            blank.append(band);
        const QList<int> found
            = WindowPixels::blankBands(picture, area, rowHeight, minimumBandHeight);
        EXPECT_EQ(found, blank) << "rows without text (from 0), picture kept in "
                                << keptPicture(picture).toStdString();
    }

    // The list's row bands, a last one cut short by the bottom edge included when it shows
    // the row's text line.
    static int bandCount(const QImage &picture)
    {
        return (listArea(picture).height() + rowHeight - minimumBandHeight) / rowHeight;
    }

    // The list's area, clear of the window's rounded corners and its border.
    static QRect listArea(const QImage &picture)
    {
        return QRect(28, listTop, picture.width() - 56, picture.height() - listTop - 2);
    }

    // Saves a picture for a look after a failure; gives its path.
    static QString keptPicture(const QImage &picture)
    {
        const QString path = QDir::temp().filePath(
            QStringLiteral("larkspool-window-%1.png").arg(QDateTime::currentMSecsSinceEpoch()));
        picture.save(path);
        return path;
    }

    // Where the list starts in the window, how high its rows are, and how much of a last row
    // cut short by the bottom edge shows its text line.
    static constexpr int listTop = 100;
    static constexpr int rowHeight = 72;
    static constexpr int minimumBandHeight = 36;

    // The type line of a row of the list (from 0), below its text: "NOT SAVED" leads it on a
    // row marked.
    static QImage rowTypeLine(const QImage &picture, int row)
    {
        return picture.copy(QRect(56, listTop + 36 + row * rowHeight, 344, 18));
    }

    // Down twice then Return in the history window (the first Down selects the newest entry):
    // the older of the two copies lands in the other application's field, and the window is
    // gone. The window is translucent (32 bits deep) exactly when a compositing manager runs.
    void pasteSecondNewest(int expectedDepth)
    {
        openHistoryWithHotKey();
        const std::optional<QString> history = visibleWindow(historyTitle);
        ASSERT_TRUE(history);
        EXPECT_EQ(windowDepth(*history), expectedDepth);
        // Both entries drawn, and nothing below them: not even a trace of the other
        // application's window behind.
        const QImage picture = settledPicture(*history);
        expectRowsDrawn(picture, 2);
        const QRect empty = listArea(picture).adjusted(0, 2 * rowHeight, 0, 0);
        EXPECT_EQ(
            WindowPixels::inkCount(picture, empty, WindowPixels::dominantColor(picture, empty), 2),
            0)
            << "picture kept in " << keptPicture(picture).toStdString();
        key(QStringLiteral("Down Down Return"));
        EXPECT_TRUE(target->waitForText(QStringLiteral("first copy")))
            << target->lines().join(u'\n').toStdString() << "\n"
            << app->lines().join(u'\n').toStdString();
        EXPECT_TRUE(waitUntilHistoryGone());
    }
};
