/*
 * Drives the xclip program for tests. runOutsideClient waits for a child process with a deadline
 * and returns its standard output. readClipboard and readPrimarySelection ask xclip -o for one
 * selection in one target. XclipCopy keeps an xclip -i process alive as the CLIPBOARD owner until
 * the object is destroyed.
 */
#include "OutsideClient.h"

#include "TestSupport.h"

std::optional<QByteArray> runOutsideClient(const QString &program, const QStringList &arguments,
                                           std::chrono::milliseconds timeout)
{
    QProcess process;
    process.start(program, arguments);
    // On timeout the child is killed and reaped before giving none.
    if (!waitUntil([&process] { return process.state() == QProcess::NotRunning; }, timeout)) {
        process.kill();
        process.waitForFinished();
        return std::nullopt;
    }
    // A crash or a non-zero exit gives none, even if output was produced.
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return std::nullopt;
    return process.readAllStandardOutput();
}

namespace {
// The arguments are "-o -selection <selection> -t <target>", so xclip prints that selection in
// that one format.
std::optional<QByteArray> readSelection(const QString &selection, const QString &target)
{
    return runOutsideClient(QStringLiteral("xclip"),
                            {QStringLiteral("-o"), QStringLiteral("-selection"), selection,
                             QStringLiteral("-t"), target});
}
} // namespace

std::optional<QByteArray> readClipboard(const QString &target)
{
    return readSelection(QStringLiteral("clipboard"), target);
}

std::optional<QByteArray> readPrimarySelection(const QString &target)
{
    return readSelection(QStringLiteral("primary"), target);
}

XclipCopy::XclipCopy(const QString &type, const QByteArray &bytes)
    : m_process(std::make_unique<QProcess>())
{
    // In the foreground (-quiet) xclip stays this process's child, so it can be ended here.
    m_process->setStandardOutputFile(QProcess::nullDevice());
    // Both output streams go to the null device, so nothing needs to read from this child.
    m_process->setStandardErrorFile(QProcess::nullDevice());
    m_process->start(QStringLiteral("xclip"),
                     {QStringLiteral("-quiet"), QStringLiteral("-selection"),
                      QStringLiteral("clipboard"), QStringLiteral("-t"), type,
                      QStringLiteral("-i")});
    // Closing the write channel ends xclip's input, after which it owns the selection with exactly
    // these bytes.
    m_process->write(bytes);
    m_process->closeWriteChannel();
}

XclipCopy::~XclipCopy()
{
    // Only kills a process that is still running; xclip may already have exited once another owner
    // took the selection.
    if (m_process->state() != QProcess::NotRunning) {
        m_process->kill();
        m_process->waitForFinished();
    }
}
