#pragma once

#include "PasteboardItemDataProvider.h"

// Serves a file entry's file as a file URL when a drop target asks for it. There is no access
// to take out on a file on Linux, so the provider holds nothing beyond its path.
class ClipboardFileURLPasteboardDataProvider final : public PasteboardItemDataProvider
{
public:
    explicit ClipboardFileURLPasteboardDataProvider(QString path);

    QStringList advertisedTypes() const override;
    std::optional<QByteArray> provideData(const QString &type) const override;

    const QString &path() const { return m_path; }
    // Whether access to the file had to be, and was, started; never on Linux.
    bool startedAccessing() const { return m_startedAccessing; }

private:
    const QString m_path;
    const bool m_startedAccessing = false;
};
