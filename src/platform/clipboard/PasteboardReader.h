#pragma once

#include "PasteboardContent.h"

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

class QMimeData;

// Reads what one clipboard snapshot holds, in the forms Larkspool understands. Works on any
// QMimeData (the system clipboard's or one built in a test) and copes with malformed content:
// whatever cannot be read counts as absent.
class PasteboardReader
{
public:
    // mimeData may be null, which reads as an empty clipboard. It must outlive the reader.
    explicit PasteboardReader(const QMimeData *mimeData);

    // The formats on offer, as Qt names them ("text/plain" for every plain-text target).
    QStringList types() const;
    bool hasType(const QString &type) const;

    // The plain text; present whenever plain text is offered, even when it is empty.
    std::optional<QString> string() const;
    // The bytes of one format, unchanged; absent when the format is not offered.
    std::optional<QByteArray> data(const QString &type) const;
    std::optional<QByteArray> htmlData() const;
    // The first RTF flavour on offer: text/rtf, application/rtf, then text/richtext.
    std::optional<QByteArray> rtfData() const;
    // The local files named by text/uri-list (or, failing that, by GNOME's copied-files list).
    // Other URLs and malformed lines are left out; empty when no file is named.
    QList<QUrl> fileURLs() const;
    // The first image Qt can decode from the formats on offer; a null image when none decodes.
    QImage image() const;

    bool hasRemoteMarker() const;
    bool hasSecretMarker() const;

    // The formats formatsToRead names, with their bytes, and the markers without theirs: what a
    // read for capture gives (Pasteboard::readContents).
    PasteboardContent contentToCapture() const;

    // Of the formats on offer, those whose bytes a reader of a copy needs, in the order to read
    // them: the plain text, HTML, RTF and file lists, and an image only when no plain text is
    // offered. Nothing when the copy is marked secret.
    static QStringList formatsToRead(const QStringList &offered);
    // Of the formats on offer, the markers, which are known by their names alone.
    static QStringList markers(const QStringList &offered);

private:
    const QMimeData *m_mimeData;
};
