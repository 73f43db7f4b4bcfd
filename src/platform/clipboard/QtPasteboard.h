#pragma once

#include "Pasteboard.h"

#include <QObject>
#include <QPointer>

#include <atomic>
#include <memory>

class QClipboard;
class X11ClipboardReader;

// The clipboard of the display Qt runs on. Changes are those QClipboard reports (on X11, the
// XFixes notices of a new selection owner); writes go through QClipboard. Reads of the content
// for capture go through a reader of our own on X11, and through QClipboard elsewhere.
class QtPasteboard final : public Pasteboard
{
public:
    explicit QtPasteboard(QClipboard *clipboard);
    ~QtPasteboard() override;

    qint64 changeCount() const override { return m_changeCount; }
    void readContents(std::function<void(PasteboardRead)> done) override;
    void clearContents() override;
    void write(const PasteboardContent &content) override;
    bool writePrimarySelection(const PasteboardContent &content) override;

protected:
    const QMimeData *currentContents() const override;

private:
    QPointer<QClipboard> m_clipboard;
    QObject m_connectionContext;
    // Written on the main thread, read by the reader's thread to notice a change under a read.
    std::atomic<qint64> m_changeCount = 0;
    bool m_triedReader = false;
    // Declared last: it finishes its reads before the rest goes away.
    std::unique_ptr<X11ClipboardReader> m_reader;
};
