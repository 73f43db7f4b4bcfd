#pragma once

#include <QPlainTextEdit>

#include <functional>

class PreviewTextDocument;

// The preview's text area. It turns keys into preview commands: in reading mode Space and
// Escape close the preview and Up and Down step through the search matches; in editing mode
// Escape cancels the edit and Ctrl+S saves it. Everything else is plain text editing. What is
// copied or cut from it is the entry's own text of the selection, and a paste puts in exactly
// the characters pasted. Selected text is never dragged, out or within.
class ClipboardTextPreviewTextView : public QPlainTextEdit
{
    Q_OBJECT

public:
    explicit ClipboardTextPreviewTextView(QWidget *parent = nullptr);

    // Shows text's document; text outlives its showing.
    void setPreviewDocument(PreviewTextDocument *text);

    // Editing mode (typing allowed) or reading mode; the text stays selectable in both.
    void setEditable(bool editable);
    bool isEditable() const { return !isReadOnly(); }

    std::function<void()> onCloseRequested;
    // -1 or +1; true when it moved to a match.
    std::function<bool(int)> onNavigateRequested;
    // True when there was an edit to cancel.
    std::function<bool()> onCancelEditingRequested;
    std::function<void()> onSaveEditingRequested;
    // The user changed the text.
    std::function<void()> onTextDidChange;
    // Undo or redo was asked for while editing a text that has no undo.
    std::function<void()> onUndoUnavailable;

protected:
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    QMimeData *createMimeDataFromSelection() const override;
    void insertFromMimeData(const QMimeData *source) override;

private:
    // Whether the key is one of ours in the current mode, taken before any shortcut.
    bool handlesKey(const QKeyEvent *event) const;
    static bool isSaveKey(const QKeyEvent *event);
    bool isUnavailableUndoKey(const QKeyEvent *event) const;

    PreviewTextDocument *m_text = nullptr;
    bool m_modeSet = false;
};
