#include "platform/clipboard/QtPasteboard.h"
#include "platform/x11/XTestKeystrokeSender.h"
#include "support/OutsideClient.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>

#include <gtest/gtest.h>

TEST(KeystrokeX11, PostedPasteTypesTheClipboardIntoTheFocusedField)
{
    XTestKeystrokeSender sender;
    ASSERT_TRUE(sender.isTrusted());

    const QString text = QStringLiteral("pasted through XTest");
    const XclipCopy copy(QStringLiteral("UTF8_STRING"), text.toUtf8());
    QtPasteboard pasteboard(QGuiApplication::clipboard());
    ASSERT_TRUE(waitUntil([&] { return pasteboard.string() == text; }));

    QLineEdit field;
    field.show();
    field.activateWindow();
    ASSERT_TRUE(
        waitUntil([&] { return QApplication::activeWindow() == &field && field.hasFocus(); }));

    EXPECT_TRUE(sender.postPaste());
    EXPECT_TRUE(waitUntil([&] { return field.text() == text; })) << qPrintable(field.text());
}
