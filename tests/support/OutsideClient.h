#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <chrono>
#include <memory>
#include <optional>

// Runs an outside program to its end while this process keeps handling events, so it can answer
// the program's X requests meanwhile (for example when the program reads a clipboard this
// process owns). Gives the program's standard output, or none when it failed or timed out.
std::optional<QByteArray> runOutsideClient(const QString &program, const QStringList &arguments,
                                           std::chrono::milliseconds timeout
                                           = std::chrono::seconds(10));

// What another application (xclip) reads of the CLIPBOARD selection, or of the PRIMARY one, in
// one format (an X target name); none when it reads nothing.
std::optional<QByteArray> readClipboard(const QString &target);
std::optional<QByteArray> readPrimarySelection(const QString &target);

// Another application's copy: xclip owning the CLIPBOARD selection with bytes as one format, until
// another owner takes the selection over or this object goes away.
class XclipCopy
{
public:
    XclipCopy(const QString &type, const QByteArray &bytes);
    ~XclipCopy();
    XclipCopy(const XclipCopy &) = delete;
    XclipCopy &operator=(const XclipCopy &) = delete;

private:
    std::unique_ptr<QProcess> m_process;
};
