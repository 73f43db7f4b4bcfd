// Runs a test process with its own empty configuration and data folders, so no test ever reads
// or writes the user's own settings or history.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtGlobal>

#ifdef LARKSPOOL_TEST_GUI
#include <QApplication>
using TestApplication = QApplication;
#else
#include <QCoreApplication>
using TestApplication = QCoreApplication;
#endif

#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    // QTemporaryDir removes the folder and everything in it when home goes out of scope, after
    // RUN_ALL_TESTS has returned.
    QTemporaryDir home(QDir::tempPath() + QStringLiteral("/larkspool-test-XXXXXX"));
    if (!home.isValid())
        qFatal("Cannot create a temporary folder for the test");
    // These are set before the application object exists, so Qt's standard locations already point
    // into the temporary folder.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.filePath(QStringLiteral("config"))));
    qputenv("XDG_DATA_HOME", QFile::encodeName(home.filePath(QStringLiteral("data"))));
    qputenv("XDG_CACHE_HOME", QFile::encodeName(home.filePath(QStringLiteral("cache"))));
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(home.filePath(QStringLiteral("runtime"))));
    // Only the runtime folder is made here, with owner-only access (0700) as Qt expects of
    // XDG_RUNTIME_DIR; the others are left to whoever first writes there.
    QDir().mkpath(home.filePath(QStringLiteral("runtime")));
    QFile::setPermissions(home.filePath(QStringLiteral("runtime")),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
#ifdef LARKSPOOL_TEST_GUI
    // Without an X display, the GUI tests draw offscreen instead of failing to connect.
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
#endif
    // The Qt application is made first; InitGoogleTest then reads its flags from the same argc and
    // argv.
    TestApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
