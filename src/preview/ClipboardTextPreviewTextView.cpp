/*
 * Gives the preview's text area two modes, chosen by setEditable: selection only, or full editing.
 * Keys are claimed in two steps: event() accepts a ShortcutOverride for every key that handlesKey
 * names, so no window shortcut fires, and keyPressEvent then turns that key into the matching
 * callback. Copying and pasting go through the PreviewTextDocument given to setPreviewDocument;
 * without one the plain editor's own handling applies.
 */
#include "ClipboardTextPreviewTextView.h"

#include "preview/PreviewTextDocument.h"

#include <QKeyEvent>
#include <QMimeData>

namespace {
// Only these modifiers count, so a flag such as the keypad modifier does not stop a key from
// matching.
constexpr Qt::KeyboardModifiers userModifiers
    = Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;

Qt::KeyboardModifiers heldModifiers(const QKeyEvent *event)
{
    return event->modifiers() & userModifiers;
}
} // namespace

ClipboardTextPreviewTextView::ClipboardTextPreviewTextView(QWidget *parent)
    : QPlainTextEdit(parent)
{
    setFrameShape(QFrame::NoFrame);
    // Lines wrap at the widget's width, splitting a word too long for the width anywhere, so no
    // horizontal scroll bar is needed.
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Selected text is not dragged out, nor moved within the text.
    setAcceptDrops(false);
    // With both backgrounds off, the panel's own painting shows behind the text.
    setBackgroundVisible(false);
    viewport()->setAutoFillBackground(false);
    // m_modeSet is still false here, so this first call sets the flags and the cursor even though
    // the editor already reports the mode that is asked for.
    setEditable(false);
    connect(this, &QPlainTextEdit::textChanged, this, [this] {
        // Changes made while in reading mode, such as putting in a new document, are not reported
        // as user edits.
        if (!isReadOnly() && onTextDidChange)
            onTextDidChange();
    });
}

void ClipboardTextPreviewTextView::setPreviewDocument(PreviewTextDocument *text)
{
    m_text = text;
    setDocument(text ? text->document() : nullptr);
}

void ClipboardTextPreviewTextView::setEditable(bool editable)
{
    if (m_modeSet && isEditable() == editable)
        return;
    m_modeSet = true;
    setReadOnly(!editable);
    setTextInteractionFlags(editable ? Qt::TextEditorInteraction
                                     : Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    // The I-beam applies in both modes, since text can be selected in both.
    viewport()->setCursor(Qt::IBeamCursor);
}

bool ClipboardTextPreviewTextView::isSaveKey(const QKeyEvent *event)
{
    // Exactly Ctrl must be held: Ctrl+Shift+S is not a save.
    return heldModifiers(event) == Qt::ControlModifier && event->key() == Qt::Key_S;
}

bool ClipboardTextPreviewTextView::isUnavailableUndoKey(const QKeyEvent *event) const
{
    // Undo and redo are claimed only when the document has no undo, so that onUndoUnavailable can
    // report it; otherwise the editor's own undo handles them.
    return (event->matches(QKeySequence::Undo) || event->matches(QKeySequence::Redo))
        && !document()->isUndoRedoEnabled();
}

bool ClipboardTextPreviewTextView::handlesKey(const QKeyEvent *event) const
{
    // While editing, only save, an unavailable undo or redo, and a bare Escape are claimed; every
    // other key goes to editing and the window's shortcuts.
    if (isEditable())
        return isSaveKey(event) || isUnavailableUndoKey(event)
            || (heldModifiers(event) == 0 && event->key() == Qt::Key_Escape);
    if (heldModifiers(event) != 0)
        return false;
    switch (event->key()) {
    case Qt::Key_Space:
    case Qt::Key_Escape:
        return true;
    case Qt::Key_Up:
    case Qt::Key_Down:
        // Up and Down are claimed only while a navigation callback is set; without one they move
        // the cursor as usual.
        return bool(onNavigateRequested);
    default:
        return false;
    }
}

bool ClipboardTextPreviewTextView::event(QEvent *event)
{
    // The window's shortcuts (Escape, the menu's keys) must not take the preview's own keys.
    if (event->type() == QEvent::ShortcutOverride && handlesKey(static_cast<QKeyEvent *>(event))) {
        // Accepting the override makes Qt deliver the key to keyPressEvent instead of firing a
        // shortcut.
        event->accept();
        return true;
    }
    return QPlainTextEdit::event(event);
}

void ClipboardTextPreviewTextView::keyPressEvent(QKeyEvent *event)
{
    if (isEditable()) {
        if (isSaveKey(event)) {
            if (onSaveEditingRequested)
                onSaveEditingRequested();
            return;
        }
        if (isUnavailableUndoKey(event)) {
            if (onUndoUnavailable)
                onUndoUnavailable();
            return;
        }
        // Escape goes on to plain editing when no cancel callback is set or when it reports no
        // edit to cancel.
        if (heldModifiers(event) == 0 && event->key() == Qt::Key_Escape && onCancelEditingRequested
            && onCancelEditingRequested())
            return;
        QPlainTextEdit::keyPressEvent(event);
        return;
    }
    if (heldModifiers(event) == 0) {
        switch (event->key()) {
        case Qt::Key_Space:
        case Qt::Key_Escape:
            if (onCloseRequested)
                onCloseRequested();
            return;
        case Qt::Key_Up:
        case Qt::Key_Down:
            // Down asks for +1 and Up for -1; when no match was reached, the key falls through and
            // moves the cursor.
            if (onNavigateRequested && onNavigateRequested(event->key() == Qt::Key_Down ? 1 : -1))
                return;
            break;
        default:
            break;
        }
    }
    QPlainTextEdit::keyPressEvent(event);
}

void ClipboardTextPreviewTextView::mousePressEvent(QMouseEvent *event)
{
    // A press inside the selection would start dragging it: it places the cursor instead, and
    // moving on from there selects anew.
    if (event->button() == Qt::LeftButton && event->modifiers() == Qt::NoModifier) {
        QTextCursor cursor = textCursor();
        const int at = cursorForPosition(event->position().toPoint()).position();
        // Both ends of the selection count, so a press just after its last character also
        // collapses it.
        if (cursor.hasSelection() && at >= cursor.selectionStart() && at <= cursor.selectionEnd()) {
            cursor.setPosition(at);
            setTextCursor(cursor);
        }
    }
    QPlainTextEdit::mousePressEvent(event);
}

QMimeData *ClipboardTextPreviewTextView::createMimeDataFromSelection() const
{
    // Without a preview document, Qt's own copying of the document's text applies.
    if (!m_text)
        return QPlainTextEdit::createMimeDataFromSelection();
    const QTextCursor cursor = textCursor();
    auto *data = new QMimeData;
    // The text comes from the preview document by the cursor's positions, not from the characters
    // the view shows.
    data->setText(m_text->textOf(cursor.selectionStart(), cursor.selectionEnd()));
    return data;
}

void ClipboardTextPreviewTextView::insertFromMimeData(const QMimeData *source)
{
    if (!m_text || isReadOnly()) {
        QPlainTextEdit::insertFromMimeData(source);
        return;
    }
    // Data without text, such as an image alone, is dropped and nothing is inserted.
    if (!source->hasText())
        return;
    QTextCursor cursor = textCursor();
    // insertText works on the cursor, and the cursor as it leaves it becomes the view's, so the
    // caret follows the insertion.
    m_text->insertText(cursor, source->text());
    setTextCursor(cursor);
    ensureCursorVisible();
}
