#pragma once

#include "Pasteboard.h"

#include <QObject>
#include <QPointer>

class QClipboard;

// The clipboard of the display Qt runs on, through QClipboard.
class QtPasteboard final : public Pasteboard
{
public:
    explicit QtPasteboard(QClipboard *clipboard);

    qint64 changeCount() const override { return m_changeCount; }
    void clearContents() override;
    void write(const PasteboardContent &content) override;

protected:
    const QMimeData *currentContents() const override;

private:
    QPointer<QClipboard> m_clipboard;
    QObject m_connectionContext;
    qint64 m_changeCount = 0;
};
