#pragma once

#include "PasteboardContent.h"
#include "PasteboardReader.h"

#include <QString>
#include <QtGlobal>

#include <functional>

class QMimeData;

// What one read of the whole clipboard gave.
struct PasteboardRead
{
    enum class Outcome
    {
        read,
        // Nothing at all is on offer: no one owns the clipboard (it was cleared, or its owner
        // has gone away).
        empty,
        // The clipboard changed while it was being read; the new content needs a read of its own.
        superseded,
        // The clipboard's owner did not answer in time, or the transfer broke off.
        failed,
    };

    Outcome outcome = Outcome::read;
    // The formats Larkspool understands that were on offer, with their bytes (see readContents).
    PasteboardContent content;
    // Why the read failed, for the log.
    QString failure;

    // The read of what reader holds.
    static PasteboardRead of(const PasteboardReader &reader)
    {
        if (reader.types().isEmpty())
            return {Outcome::empty, {}, {}};
        return {Outcome::read, reader.contentToCapture(), {}};
    }
};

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

    // Told on the main thread right after each rise of the change count.
    std::function<void()> onChange;

    // Reads the clipboard's content without holding up the main thread, and hands the result to
    // done on the main thread. The content holds the formats that an entry can be built from:
    // plain text (as UTF-8, under PasteboardType::string), HTML, RTF, the file lists, and an
    // image when no plain text is offered; the secret and remote markers are named without their
    // bytes. A copy marked secret is not read beyond its marker.
    virtual void readContents(std::function<void(PasteboardRead)> done) = 0;

    // The content right now, read on the calling thread.
    PasteboardReader reader() const { return PasteboardReader(currentContents()); }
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
    // Offers content as the select-to-copy PRIMARY selection too, for the applications that
    // paste that one. PRIMARY is no part of the clipboard: the change count stays, and it is
    // never read for capture. False when there is nothing to offer or no such selection.
    virtual bool writePrimarySelection(const PasteboardContent &content) = 0;

    // The system clipboard. Needs a running QGuiApplication.
    static Pasteboard &general();

protected:
    // The content right now, or null when there is none. Asked anew for every read, since the
    // clipboard may change between two reads.
    virtual const QMimeData *currentContents() const = 0;

    // Calls onChange, when set.
    void notifyChange() const
    {
        if (onChange)
            onChange();
    }
};
