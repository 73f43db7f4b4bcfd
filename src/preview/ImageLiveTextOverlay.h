#pragma once

#include "platform/text/RecognizedText.h"
#include "preview/TextMatchFinder.h"

#include <QWidget>

#include <functional>
#include <optional>

class ClipboardPreviewImageView;

// Live text over the previewed image: the words found in it can be selected with the mouse,
// across words and lines in reading order, and copied (Ctrl+C or the context menu). The
// selection is a range of the overlay's text, the found lines joined by line feeds, so a search
// match is shown by selecting it. Covers the image view's visible area.
//
// A selection that takes only some characters of a word covers a share of the word's box: each
// character takes the part of the box's width that its advance takes of the word's in the
// overlay's font. The recognizer's boxes of single characters are no guide: it places
// character boundaries where its reading of the line changes letter, so that the last letter
// before punctuation often ends half way through it.
class ImageLiveTextOverlay : public QWidget
{
    Q_OBJECT

public:
    explicit ImageLiveTextOverlay(ClipboardPreviewImageView *view);

    // The text found in the image; none clears the overlay.
    void setAnalysis(const std::optional<RecognizedText> &analysis);
    // The found lines, one per line.
    const QString &text() const { return m_text; }
    // Whether the mouse selects text; when not, clicks pass through to the image view.
    void setSelectionEnabled(bool enabled);

    std::optional<TextRange> selectedRange() const { return m_selection; }
    void setSelectedRange(std::optional<TextRange> range);
    QString selectedText() const;
    // The boxes the selection is painted on, in the image's own pixels: one per line.
    QList<QRectF> selectionBoxes() const;

    // A copy of the selected text, trimmed, asked for by Ctrl+C or the menu.
    std::function<void(const QString &)> onCopyRequested;
    // Copies the selection when there is one; false otherwise.
    bool copySelection();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    struct Word
    {
        TextRange range;
        QRect box;
        int line = 0;
    };

    // The word at a point of the image; the nearest one when nearest is set.
    std::optional<int> wordAt(QPointF imagePoint, bool nearest) const;
    void selectWords(int from, int to);
    // The part of the word's box that its characters from start to end cover.
    QRectF charactersBox(const Word &word, qsizetype start, qsizetype end) const;

    ClipboardPreviewImageView *m_view;
    QString m_text;
    QList<Word> m_words;
    std::optional<TextRange> m_selection;
    std::optional<int> m_anchorWord;
};
