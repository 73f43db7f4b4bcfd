#pragma once

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <cstdio>

// Settings, history and runtime folders of the benchmark's own, never the user's, for as long
// as it exists.
class PrivateHome
{
public:
    PrivateHome()
    {
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(filePath(QStringLiteral("config"))));
        qputenv("XDG_DATA_HOME", QFile::encodeName(filePath(QStringLiteral("data"))));
        qputenv("XDG_CACHE_HOME", QFile::encodeName(filePath(QStringLiteral("cache"))));
        const QString runtime = filePath(QStringLiteral("runtime"));
        QDir().mkpath(runtime);
        QFile::setPermissions(
            runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime));
    }

    QString filePath(const QString &name) const { return m_dir.filePath(name); }

private:
    QTemporaryDir m_dir {QDir::tempPath() + QStringLiteral("/larkspool-bench-XXXXXX")};
};

// Whether an X display is there; says so when it is not.
inline bool hasDisplay(const char *benchmark)
{
    if (!qEnvironmentVariableIsEmpty("DISPLAY"))
        return true;
    std::fprintf(stderr, "%s needs an X display: run it under scripts/with-xvfb.sh\n", benchmark);
    return false;
}

// Runs the benchmarks the command line names; the exit status of main.
inline int runBenchmarks(int &argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
