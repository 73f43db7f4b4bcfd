/*
 * Checks on a live X server that each paste keystroke posted by the XTest sender reaches a focused
 * Qt line edit as its expected final key combination, and that the field pastes or not as that
 * keystroke should. An outside clipboard owner first puts known text on the clipboard. A
 * KeyPressLog filter records every key press the field receives. Each case clears both the field
 * and the log before posting, so the last logged press and the field's text belong to that case
 * alone.
 */
#include "platform/clipboard/QtPasteboard.h"
#include "platform/x11/XTestKeystrokeSender.h"
#include "support/OutsideClient.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QLineEdit>

#include <gtest/gtest.h>

namespace {
// The key presses a widget receives, as Qt reports them.
class KeyPressLog final : public QObject
{
public:
    explicit KeyPressLog(QObject *watched) { watched->installEventFilter(this); }

    QList<QKeyCombination> presses;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress)
            presses.append(static_cast<QKeyEvent *>(event)->keyCombination());
        // Returning false lets the field still handle every key, so a Ctrl+V is both logged and
        // pasted.
        return false;
    }
};
} // namespace

// Each paste keystroke reaches the focused field as its keys; a Qt field pastes the clipboard
// with Ctrl+V and with Shift+Insert alike, and takes Ctrl+Shift+V for no paste.
TEST(KeystrokeX11, EachPasteKeystrokeReachesTheFocusedFieldAsItsKeys)
{
    XTestKeystrokeSender sender;
    ASSERT_TRUE(sender.isTrusted());

    const QString text = QStringLiteral("pasted through XTest");
    const XclipCopy copy(QStringLiteral("UTF8_STRING"), text.toUtf8());
    QtPasteboard pasteboard(QGuiApplication::clipboard());
    // Waiting until this process sees the text keeps a later paste from reading an older
    // clipboard.
    ASSERT_TRUE(waitUntil([&] { return pasteboard.string() == text; }));

    QLineEdit field;
    KeyPressLog log(&field);
    field.show();
    field.activateWindow();
    ASSERT_TRUE(
        waitUntil([&] { return QApplication::activeWindow() == &field && field.hasFocus(); }));

    const struct
    {
        PasteKeystroke keystroke;
        QKeyCombination last;
        QString pasted;
    } cases[] = {
        {PasteKeystroke::controlV, Qt::ControlModifier | Qt::Key_V, text},
        {PasteKeystroke::controlShiftV, Qt::ControlModifier | Qt::ShiftModifier | Qt::Key_V, {}},
        {PasteKeystroke::shiftInsert, Qt::ShiftModifier | Qt::Key_Insert, text},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(displayName(c.keystroke).toStdString());
        field.clear();
        log.presses.clear();
        EXPECT_TRUE(sender.postPaste(c.keystroke));
        ASSERT_TRUE(waitUntil([&] { return log.presses.contains(c.last); }))
            << log.presses.size() << " presses";
        EXPECT_EQ(log.presses.constLast(), c.last);
        // For Ctrl+Shift+V the expected text is empty, so there is nothing to wait for; the check
        // below then asserts that the field stayed empty.
        if (!c.pasted.isEmpty()) {
            EXPECT_TRUE(waitUntil([&] { return field.text() == c.pasted; }))
                << qPrintable(field.text());
        }
        EXPECT_EQ(field.text(), c.pasted);
    }
}
