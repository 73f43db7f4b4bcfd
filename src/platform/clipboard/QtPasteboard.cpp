#include "QtPasteboard.h"

#include "platform/x11/X11ClipboardReader.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

QtPasteboard::QtPasteboard(QClipboard *clipboard)
    : m_clipboard(clipboard)
{
    // Qt reports both outside copies (selection owner changes) and its own writes here.
    QObject::connect(clipboard, &QClipboard::changed, &m_connectionContext,
                     [this](QClipboard::Mode mode) {
                         if (mode != QClipboard::Clipboard)
                             return;
                         ++m_changeCount;
                         notifyChange();
                     });
}

QtPasteboard::~QtPasteboard() = default;

void QtPasteboard::readContents(std::function<void(PasteboardRead)> done)
{
    // The reader's connection and thread are made for the first read, not at start.
    if (!m_triedReader) {
        m_triedReader = true;
        m_reader = X11ClipboardReader::open();
    }
    if (!m_reader) {
        done(PasteboardRead::of(reader()));
        return;
    }
    const qint64 changeCount = m_changeCount;
    m_reader->read([this, changeCount] { return m_changeCount != changeCount; },
                   [this, done = std::move(done)](PasteboardRead read) {
                       QMetaObject::invokeMethod(
                           &m_connectionContext, [done, read = std::move(read)] { done(read); },
                           Qt::QueuedConnection);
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

bool QtPasteboard::writePrimarySelection(const PasteboardContent &content)
{
    if (!m_clipboard || !m_clipboard->supportsSelection() || content.isEmpty())
        return false;
    // A content of its own: the clipboard owns each one it is given.
    m_clipboard->setMimeData(content.toMimeData().release(), QClipboard::Selection);
    return true;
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
