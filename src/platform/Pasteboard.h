#pragma once

#include "PasteboardContent.h"
#include "PasteboardReader.h"

#include <QtGlobal>

class QMimeData;

// The desktop's clipboard (the CLIPBOARD selection; the select-to-copy PRIMARY selection is not
// part of it). Reading goes through PasteboardReader on the content of the moment; writing
// replaces the whole content at once. Main thread only.
class Pasteboard
{
public:
    virtual ~Pasteboard() = default;

    // Rises by one with every change of the clipboard, Larkspool's own writes included. Cheap:
    // no data is transferred.
    virtual qint64 changeCount() const = 0;

    QStringList types() const { return reader().types(); }
    bool hasType(const QString &type) const { return reader().hasType(type); }
    std::optional<QString> string() const { return reader().string(); }
    std::optional<QByteArray> data(const QString &type) const { return reader().data(type); }
    std::optional<QByteArray> htmlData() const { return reader().htmlData(); }
    std::optional<QByteArray> rtfData() const { return reader().rtfData(); }
    QList<QUrl> fileURLs() const { return reader().fileURLs(); }
    QImage image() const { return reader().image(); }
    bool hasRemoteMarker() const { return reader().hasRemoteMarker(); }
    bool hasSecretMarker() const { return reader().hasSecretMarker(); }

    // Empties the clipboard.
    virtual void clearContents() = 0;
    // Replaces the clipboard's content with content, committed once; an empty content clears it.
    virtual void write(const PasteboardContent &content) = 0;

    // The system clipboard. Needs a running QGuiApplication.
    static Pasteboard &general();

protected:
    // The content right now, or null when there is none. Asked anew for every read, since the
    // clipboard may change between two reads.
    virtual const QMimeData *currentContents() const = 0;

private:
    PasteboardReader reader() const { return PasteboardReader(currentContents()); }
};
