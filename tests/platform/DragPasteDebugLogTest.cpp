#include "platform/core/DragPasteDebugLog.h"

#include "platform/core/UserDefaults.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace {
// Logs one message and gives what reached standard output and how often the message was built.
std::pair<std::string, int> logOnce()
{
    int built = 0;
    testing::internal::CaptureStdout();
    dragPasteDebugLog([&built] {
        ++built;
        return QStringLiteral("pasteItem start type=text id=42");
    });
    return {testing::internal::GetCapturedStdout(), built};
}

// Edits the settings file as a user would, outside the application.
void writeSettingsFile(const QByteArray &content)
{
    const QString path = UserDefaults::standard().filePath();
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(content);
}
} // namespace

TEST(DragPasteDebugLog, PrintsAndBuildsTheMessageOnlyWhileThePreferenceIsOn)
{
    const std::pair<std::string, int> silent {std::string(), 0};
    const std::pair<std::string, int> printed {"[DragPaste] pasteItem start type=text id=42\n", 1};

    writeSettingsFile("[General]\n");
    EXPECT_EQ(logOnce(), silent);

    writeSettingsFile("[General]\ndebug.drag_paste_logging=false\n");
    EXPECT_EQ(logOnce(), silent);

    // Switched on while the application runs: the next call prints.
    writeSettingsFile("[General]\ndebug.drag_paste_logging=true\n");
    EXPECT_EQ(logOnce(), printed);

    UserDefaults::standard().setBool(QStringLiteral("debug.drag_paste_logging"), false);
    EXPECT_EQ(logOnce(), silent);
}
