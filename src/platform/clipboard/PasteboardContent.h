#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <memory>
#include <optional>
#include <utility>

class QMimeData;

// Everything one clipboard write offers, format by format. A writer builds the whole content
// first and then commits it in one go (Pasteboard::write), so other applications never see
// a half-written clipboard. Setting a format again replaces its bytes.
class PasteboardContent
{
public:
    // Plain text, as UTF-8.
    void setString(const QString &text);
    // One URL, as a URI list.
    void setURL(const QUrl &url);
    // Files, as a URI list and as GNOME's copied-files list, so file managers paste the files.
    void setFileURLs(const QList<QUrl> &urls);
    void setHTML(const QByteArray &html);
    // RTF under both names programs look for.
    void setRTF(const QByteArray &rtf);
    // Any other format, for example an image under PasteboardType::png.
    void setData(const QString &type, const QByteArray &bytes);

    bool isEmpty() const { return m_formats.isEmpty(); }
    // The formats, in the order they were first set.
    QStringList types() const;
    std::optional<QByteArray> data(const QString &type) const;
    // The bytes of all formats together.
    qsizetype byteSize() const;

    std::unique_ptr<QMimeData> toMimeData() const;

    bool operator==(const PasteboardContent &other) const = default;

private:
    QList<std::pair<QString, QByteArray>> m_formats;
};
