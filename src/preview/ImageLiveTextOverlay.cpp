/*
 * Joins the recognised lines into one text, keeping for each word its range in that text, its box
 * in image pixels and its line. A press finds a word by its box, through the image view's mapping,
 * and a drag selects whole words from that anchor to the word nearest the pointer. Painting joins
 * the selected parts of the words on each line into one box and maps it back to the view. Mouse
 * input reaches the overlay only after setSelectionEnabled(true).
 */
#include "ImageLiveTextOverlay.h"

#include "l10n/LanguageManager.h"
#include "preview/ClipboardPreviewImageView.h"

#include <QContextMenuEvent>
#include <QFontMetricsF>
#include <QMenu>
#include <QPainter>

#include <cmath>
#include <map>

ImageLiveTextOverlay::ImageLiveTextOverlay(ClipboardPreviewImageView *view)
    : QWidget(view->viewport())
    , m_view(view)
{
    // The overlay starts transparent, so clicks reach the image view until selection is enabled.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setCursor(Qt::IBeamCursor);
}

void ImageLiveTextOverlay::setAnalysis(const std::optional<RecognizedText> &analysis)
{
    // Everything is cleared first, so no old selection or anchor can index into the new text.
    m_text.clear();
    m_words.clear();
    m_selection.reset();
    m_anchorWord.reset();
    if (analysis) {
        int lineNumber = 0;
        for (const RecognizedLine &line : analysis->lines) {
            // Line feeds go only between lines: lines "ab" and "cd" give "ab\ncd", with the second
            // line starting at 3.
            if (!m_text.isEmpty())
                m_text += QLatin1Char('\n');
            const qsizetype lineStart = m_text.size();
            m_text += line.text;
            // The line's text is its words joined; find each word in it in turn.
            qsizetype from = lineStart;
            for (const RecognizedWord &recognized : line.words) {
                // Searching from the end of the previous word keeps repeated words apart: in the
                // line "to be to", the second "to" is found at 6, not 0.
                const qsizetype at = m_text.indexOf(recognized.text, from);
                // A word that is empty or not in its line's text gets no entry and cannot be
                // selected; the search goes on from the same place.
                if (at < 0 || recognized.text.isEmpty())
                    continue;
                m_words.append({{at, recognized.text.size()}, recognized.box, lineNumber});
                from = at + recognized.text.size();
            }
            ++lineNumber;
        }
    }
    update();
}

void ImageLiveTextOverlay::setSelectionEnabled(bool enabled)
{
    setAttribute(Qt::WA_TransparentForMouseEvents, !enabled);
}

void ImageLiveTextOverlay::setSelectedRange(std::optional<TextRange> range)
{
    // A range reaching outside the text is dropped as a whole rather than shortened.
    if (range && (range->location < 0 || range->end() > m_text.size()))
        range.reset();
    m_selection = range;
    update();
}

QString ImageLiveTextOverlay::selectedText() const
{
    return m_selection ? m_text.mid(m_selection->location, m_selection->length) : QString();
}

bool ImageLiveTextOverlay::copySelection()
{
    // A selection of only white space copies nothing and returns false.
    const QString text = selectedText().trimmed();
    if (text.isEmpty())
        return false;
    if (onCopyRequested)
        onCopyRequested(text);
    return true;
}

std::optional<int> ImageLiveTextOverlay::wordAt(QPointF imagePoint, bool nearest) const
{
    std::optional<int> best;
    qreal bestDistance = 0;
    for (int i = 0; i < m_words.size(); ++i) {
        // Boxes grow by 2 pixels on each side, and the first box that holds the point wins at
        // once, even when nearest is asked for.
        const QRectF box = QRectF(m_words.at(i).box).adjusted(-2, -2, 2, 2);
        if (box.contains(imagePoint))
            return i;
        if (!nearest)
            continue;
        // dx is 0 while the point lies within the box's width, and otherwise the distance to the
        // nearer side; dy likewise.
        const qreal dx = std::max({box.left() - imagePoint.x(), 0.0, imagePoint.x() - box.right()});
        const qreal dy = std::max({box.top() - imagePoint.y(), 0.0, imagePoint.y() - box.bottom()});
        // Lines matter more than columns: a pointer beside a line picks that line's words.
        const qreal distance = std::hypot(dx, dy * 4);
        // On equal distances the earlier word stays.
        if (!best || distance < bestDistance) {
            best = i;
            bestDistance = distance;
        }
    }
    return best;
}

void ImageLiveTextOverlay::selectWords(int from, int to)
{
    const int first = std::min(from, to);
    const int last = std::max(from, to);
    // The range runs from the first word's start to the last word's end, taking in the spaces and
    // line feeds between them.
    const qsizetype start = m_words.at(first).range.location;
    setSelectedRange(TextRange {start, m_words.at(last).range.end() - start});
}

QList<QRectF> ImageLiveTextOverlay::selectionBoxes() const
{
    // The map is keyed by line number, so boxes come out in line order.
    std::map<int, QRectF> lines;
    if (!m_selection)
        return {};
    for (const Word &word : m_words) {
        // Each word is cut to the selection, so a search match that takes only part of a word gets
        // only part of its box.
        const qsizetype start = std::max(word.range.location, m_selection->location);
        const qsizetype end = std::min(word.range.end(), m_selection->end());
        if (start >= end)
            continue;
        const QRectF box = charactersBox(word, start, end);
        QRectF &line = lines[word.line];
        // A default QRectF is null, so the first box of a line is taken as it is.
        line = line.isNull() ? box : line.united(box);
    }
    QList<QRectF> boxes;
    for (const auto &[line, box] : lines)
        boxes.append(box);
    return boxes;
}

QRectF ImageLiveTextOverlay::charactersBox(const Word &word, qsizetype start, qsizetype end) const
{
    if (start <= word.range.location && end >= word.range.end())
        return word.box;
    const QString text = m_text.mid(word.range.location, word.range.length);
    const QFontMetricsF metrics(font());
    const qreal whole = metrics.horizontalAdvance(text);
    const auto edge = [&](qsizetype at) {
        const qsizetype count = at - word.range.location;
        // If the advance of "he" is 40% of that of "hello", the edge lies 40% of the way across
        // the box; when the word has no advance, each character takes an equal share.
        const qreal share = whole > 0 ? metrics.horizontalAdvance(text, int(count)) / whole
                                      : qreal(count) / qreal(text.size());
        return word.box.left() + share * word.box.width();
    };
    const qreal left = edge(start);
    const qreal right = edge(end);
    // Ordering the edges keeps the rectangle's width from turning negative.
    return QRectF(QPointF(std::min(left, right), word.box.top()),
                  QPointF(std::max(left, right), word.box.top() + word.box.height()));
}

void ImageLiveTextOverlay::paintEvent(QPaintEvent *)
{
    const QList<QRectF> boxes = selectionBoxes();
    if (boxes.isEmpty())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor fill = palette().color(QPalette::Highlight);
    // The highlight colour is drawn at 35% opacity, so the image shows through.
    fill.setAlphaF(0.35);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    for (const QRectF &box : boxes)
        painter.drawRoundedRect(m_view->mapFromImage(box.adjusted(-2, -2, 2, 2)), 3, 3);
}

void ImageLiveTextOverlay::mousePressEvent(QMouseEvent *event)
{
    // The image view takes the keyboard focus on a press of any button.
    m_view->setFocus(Qt::MouseFocusReason);
    if (event->button() != Qt::LeftButton) {
        // Ignored presses go on to the parent widget.
        event->ignore();
        return;
    }
    // A press selects only a word it hits: a press on empty space clears the selection and leaves
    // no anchor, so dragging from there selects nothing.
    m_anchorWord = wordAt(m_view->mapToImage(event->position()), false);
    if (m_anchorWord)
        selectWords(*m_anchorWord, *m_anchorWord);
    else
        setSelectedRange(std::nullopt);
}

void ImageLiveTextOverlay::mouseMoveEvent(QMouseEvent *event)
{
    // Dragging selects only after a press on a word with the left button still held; the nearest
    // word is used, so the selection keeps following the pointer between words.
    if (!m_anchorWord || !(event->buttons() & Qt::LeftButton))
        return;
    if (const std::optional<int> word = wordAt(m_view->mapToImage(event->position()), true))
        selectWords(*m_anchorWord, *word);
}

void ImageLiveTextOverlay::mouseReleaseEvent(QMouseEvent *)
{
    // Releasing ends the drag; the selection stays.
    m_anchorWord.reset();
}

void ImageLiveTextOverlay::contextMenuEvent(QContextMenuEvent *event)
{
    QMenu menu(this);
    QAction *copy = menu.addAction(
        localized(QStringLiteral("preview.image.copy_text"), QStringLiteral("Copy Text")));
    // The action is disabled while there is nothing to copy.
    copy->setEnabled(!selectedText().trimmed().isEmpty());
    connect(copy, &QAction::triggered, this, [this] { copySelection(); });
    menu.exec(event->globalPos());
}
