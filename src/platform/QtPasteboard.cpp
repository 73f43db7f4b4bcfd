#include "QtPasteboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

QtPasteboard::QtPasteboard(QClipboard *clipboard)
    : m_clipboard(clipboard)
{
    // Qt reports both outside copies (selection owner changes) and its own writes here.
    QObject::connect(clipboard, &QClipboard::changed, &m_connectionContext,
                     [this](QClipboard::Mode mode) {
                         if (mode == QClipboard::Clipboard)
                             ++m_changeCount;
                     });
}

void QtPasteboard::clearContents()
{
    if (m_clipboard)
        m_clipboard->clear(QClipboard::Clipboard);
}

void QtPasteboard::write(const PasteboardContent &content)
{
    if (!m_clipboard)
        return;
    if (content.isEmpty()) {
        clearContents();
        return;
    }
    // The clipboard takes ownership of the data.
    m_clipboard->setMimeData(content.toMimeData().release(), QClipboard::Clipboard);
}

const QMimeData *QtPasteboard::currentContents() const
{
    return m_clipboard ? m_clipboard->mimeData(QClipboard::Clipboard) : nullptr;
}

Pasteboard &Pasteboard::general()
{
    static QtPasteboard pasteboard(QGuiApplication::clipboard());
    return pasteboard;
}
