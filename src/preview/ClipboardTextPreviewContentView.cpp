#include "ClipboardTextPreviewContentView.h"

#include "l10n/LanguageManager.h"
#include "model/PreviewableText.h"
#include "platform/Beeper.h"
#include "platform/MainQueue.h"
#include "platform/Scheduler.h"
#include "preview/ClipboardPreviewImageView.h"
#include "preview/ClipboardTextPreviewTextView.h"
#include "preview/PreviewNavButton.h"
#include "preview/PreviewTextDocument.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QStackedWidget>
#include <QTextBoundaryFinder>
#include <QThreadPool>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <vector>

namespace {
constexpr int sideMargin = 18;
constexpr int cornerRadius = 28;
// Texts up to this length are counted on the spot, longer ones on another thread.
constexpr qsizetype synchronousCountLength = 1'000'000;
constexpr std::chrono::milliseconds transientHintDuration {1800};
const QColor highlightColor(255, 204, 0, 102);
const QColor hintOrange(255, 149, 0);

// The number of user-perceived characters of text. Two ASCII characters other than CR LF always
// belong to different ones, so a long text is counted a run at a time, cut between two such
// characters, with one buffer for the finder's working memory.
qsizetype characterCount(const QString &text)
{
    constexpr qsizetype runLength = 1 << 16;
    const auto isCut = [&text](qsizetype at) {
        const char16_t before = text.at(at - 1).unicode();
        const char16_t after = text.at(at).unicode();
        return before < 0x80 && after < 0x80 && !(before == u'\r' && after == u'\n');
    };
    std::vector<unsigned char> buffer;
    qsizetype count = 0;
    for (qsizetype start = 0; start < text.size();) {
        qsizetype end = std::min(text.size(), start + runLength);
        while (end < text.size() && !isCut(end))
            ++end;
        buffer.resize(std::max<std::size_t>(buffer.size(), std::size_t(end - start + 1) * 8));
        QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, text.constData() + start,
                                      end - start, buffer.data(), qsizetype(buffer.size()));
        while (graphemes.toNextBoundary() != -1)
            ++count;
        start = end;
    }
    return count;
}

QLabel *makeLabel(int pixelSize, QFont::Weight weight, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    QFont font = label->font();
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    label->setFont(font);
    return label;
}

// The format with each "%d" in turn replaced by the next number, written for the interface
// language.
QString withNumbers(QString format, std::initializer_list<qsizetype> numbers)
{
    const QLocale locale = LanguageManager::shared().locale();
    qsizetype from = 0;
    for (const qsizetype number : numbers) {
        const qsizetype at = format.indexOf(QStringLiteral("%d"), from);
        if (at < 0)
            break;
        const QString written = locale.toString(number);
        format.replace(at, 2, written);
        from = at + written.size();
    }
    return format;
}

void setLabelColor(QLabel *label, QColor color)
{
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
}
} // namespace

ClipboardTextPreviewContentView::ClipboardTextPreviewContentView(
    Scheduler &scheduler, Beeper &beeper, PreviewTextSearch::Executor searchExecutor,
    QWidget *parent)
    : QWidget(parent)
    , m_scheduler(scheduler)
    , m_beeper(beeper)
    , m_search(new PreviewTextSearch(scheduler, std::move(searchExecutor), this))
{
    setupUI();
    m_hintFade = new QVariantAnimation(this);
    m_hintFade->setDuration(150);
    m_hintFade->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_hintFade, &QVariantAnimation::valueChanged, this, [this](const QVariant &alpha) {
        QColor color = hintOrange;
        color.setAlphaF(alpha.toReal());
        setLabelColor(m_hintLabel, color);
    });
    m_document = new PreviewTextDocument(m_textView->document(), this);
    m_search->onResult
        = [this](const PreviewTextSearch::Result &result) { applySearchResults(result); };
    setMatchNavigationEnabled(false);
    updateTextEditingUI();
}

ClipboardTextPreviewContentView::~ClipboardTextPreviewContentView()
{
    if (m_pendingTransientHintReset)
        m_scheduler.cancel(*m_pendingTransientHintReset);
}

PreviewNavButton *ClipboardTextPreviewContentView::makeButton(const QString &themeIconName,
                                                              const QString &fallbackIcon,
                                                              const QString &toolTip)
{
    return new PreviewNavButton(themeIconName, QStringLiteral(":/icons/%1.svg").arg(fallbackIcon),
                                toolTip, this);
}

void ClipboardTextPreviewContentView::setupUI()
{
    m_titleLabel = makeLabel(14, QFont::DemiBold, this);
    m_matchCountLabel = makeLabel(11, QFont::Medium, this);
    m_matchCountLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    m_previousMatchButton = makeButton(
        QStringLiteral("go-up"), QStringLiteral("preview-previous"),
        localized(QStringLiteral("preview.match.previous"), QStringLiteral("Previous Match")));
    m_nextMatchButton
        = makeButton(QStringLiteral("go-down"), QStringLiteral("preview-next"),
                     localized(QStringLiteral("preview.match.next"), QStringLiteral("Next Match")));
    m_closeButton = makeButton(
        QStringLiteral("window-close"), QStringLiteral("preview-close"),
        localized(QStringLiteral("preview.close.tooltip"), QStringLiteral("Close Preview")));
    m_editTextButton
        = makeButton(QStringLiteral("document-edit"), QStringLiteral("preview-edit"),
                     localized(QStringLiteral("preview.text.edit"), QStringLiteral("Edit")));
    m_saveTextButton
        = makeButton(QStringLiteral("dialog-ok"), QStringLiteral("preview-save"),
                     localized(QStringLiteral("preview.text.save"), QStringLiteral("Save")));
    m_cancelEditButton = makeButton(
        QStringLiteral("edit-undo"), QStringLiteral("preview-cancel"),
        localized(QStringLiteral("preview.text.cancel"), QStringLiteral("Cancel Editing")));
    connect(m_previousMatchButton, &QAbstractButton::clicked, this, [this] { jumpToMatch(-1); });
    connect(m_nextMatchButton, &QAbstractButton::clicked, this, [this] { jumpToMatch(1); });
    connect(m_closeButton, &QAbstractButton::clicked, this, [this] { closePreview(); });
    connect(m_editTextButton, &QAbstractButton::clicked, this, [this] { beginTextEditing(); });
    connect(m_saveTextButton, &QAbstractButton::clicked, this, [this] { saveTextEditing(); });
    connect(m_cancelEditButton, &QAbstractButton::clicked, this, [this] { cancelTextEditing(); });

    m_textActionStackView = new QWidget(this);
    auto *actions = new QHBoxLayout(m_textActionStackView);
    actions->setContentsMargins(0, 0, 0, 0);
    actions->setSpacing(PreviewNavButton::visibleGap(4));
    actions->addWidget(m_editTextButton);
    actions->addWidget(m_saveTextButton);
    actions->addWidget(m_cancelEditButton);

    auto *header = new QHBoxLayout;
    header->setSpacing(0);
    header->addWidget(m_titleLabel);
    header->addSpacing(12);
    header->addStretch();
    header->addWidget(m_matchCountLabel);
    header->addSpacing(10 - PreviewNavButton::hitOutset.left());
    header->addWidget(m_previousMatchButton);
    header->addSpacing(PreviewNavButton::visibleGap(4));
    header->addWidget(m_nextMatchButton);
    header->addSpacing(PreviewNavButton::visibleGap(8));
    header->addWidget(m_textActionStackView);
    header->addSpacing(PreviewNavButton::visibleGap(8));
    header->addWidget(m_closeButton);
    header->addSpacing(-PreviewNavButton::hitOutset.right());

    m_textView = new ClipboardTextPreviewTextView(this);
    QFont monospace = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    monospace.setPixelSize(13);
    m_textView->setFont(monospace);
    m_textView->onNavigateRequested = [this](int offset) { return jumpToMatch(offset); };
    m_textView->onCancelEditingRequested = [this] { return cancelTextEditing(); };
    m_textView->onSaveEditingRequested = [this] { saveTextEditing(); };
    m_textView->onTextDidChange = [this] { updateTextEditingUI(); };
    m_imageView = new ClipboardPreviewImageView(this);
    m_contentStack = new QStackedWidget(this);
    m_contentStack->addWidget(m_textView);
    m_contentStack->addWidget(m_imageView);

    m_textCountLabel = makeLabel(11, QFont::Normal, this);
    m_hintLabel = makeLabel(11, QFont::Normal, this);
    m_hintLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    const QColor secondary = palette().color(QPalette::PlaceholderText);
    for (QLabel *label : {m_matchCountLabel, m_textCountLabel, m_hintLabel})
        setLabelColor(label, secondary);
    auto *footer = new QHBoxLayout;
    footer->setSpacing(0);
    footer->addWidget(m_textCountLabel);
    footer->addSpacing(12);
    footer->addStretch();
    footer->addWidget(m_hintLabel);

    auto *layout = new QVBoxLayout(this);
    // The header's buttons reach hitOutset above the title's row.
    layout->setContentsMargins(sideMargin, 16 - PreviewNavButton::hitOutset.top(), sideMargin, 12);
    layout->setSpacing(0);
    layout->addLayout(header);
    layout->addSpacing(14 - PreviewNavButton::hitOutset.bottom());
    layout->addWidget(m_contentStack, 1);
    layout->addSpacing(18);
    layout->addLayout(footer);
}

void ClipboardTextPreviewContentView::paintEvent(QPaintEvent *)
{
    // Square at the top, where the panel meets the search area; rounded at the bottom.
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds = rect();
    QPainterPath path;
    path.moveTo(bounds.topLeft());
    path.lineTo(bounds.topRight());
    path.lineTo(bounds.right(), bounds.bottom() - cornerRadius);
    path.quadTo(bounds.bottomRight(), {bounds.right() - cornerRadius, bounds.bottom()});
    path.lineTo(bounds.left() + cornerRadius, bounds.bottom());
    path.quadTo(bounds.bottomLeft(), {bounds.left(), bounds.bottom() - cornerRadius});
    path.closeSubpath();
    painter.fillPath(path, palette().color(QPalette::Window));
}

void ClipboardTextPreviewContentView::setOnCloseRequested(std::function<void()> callback)
{
    m_onCloseRequested = callback;
    m_textView->onCloseRequested = callback;
    m_imageView->onCloseRequested = std::move(callback);
}

void ClipboardTextPreviewContentView::beginShowing(PreviewMode mode,
                                                   const std::optional<ClipboardItem> &item,
                                                   const QUuid &id)
{
    ++m_showing;
    m_previewMode = mode;
    m_currentPreviewItem = item;
    m_currentPreviewItemID = id;
    m_isTextEditing = false;
    m_isSaving = false;
    m_textView->setEditable(false);
    applyPreviewModeUI();
}

void ClipboardTextPreviewContentView::showText(const ClipboardItem &item, const QString &text)
{
    beginShowing(PreviewMode::text, item, item.id);
    m_originalTextContent = text;
    m_titleLabel->setText(
        item.contentType == ClipboardContentType::url
            ? localized(QStringLiteral("preview.link.title"), QStringLiteral("Link Preview"))
            : localized(QStringLiteral("preview.text.title"), QStringLiteral("Text Preview")));
    showCharacterCount(text);
    m_matchCountLabel->clear();
    m_imageView->setImage({});
    resetSearchState();
    loadText(text);
    m_contentStack->setCurrentWidget(m_textView);
    updateTextEditingUI();
}

void ClipboardTextPreviewContentView::showCharacterCount(const QString &text)
{
    const auto label = [](qsizetype count) {
        return withNumbers(
            localized(QStringLiteral("preview.text.count"), QStringLiteral("Total characters: %d")),
            {count});
    };
    if (text.size() <= synchronousCountLength) {
        m_textCountLabel->setText(label(characterCount(text)));
        return;
    }
    // Counting a long text takes a while: the label fills in once it is done.
    m_textCountLabel->clear();
    QThreadPool::globalInstance()->start(
        [self = QPointer<ClipboardTextPreviewContentView>(this), showing = m_showing, text, label] {
            const qsizetype count = characterCount(text);
            MainQueue::async([self, showing, count, label] {
                if (self && self->m_showing == showing)
                    self->m_textCountLabel->setText(label(count));
            });
        });
}

void ClipboardTextPreviewContentView::showImage(const ClipboardItem &item, const QImage &image)
{
    beginShowing(PreviewMode::image, std::nullopt, item.id);
    m_originalTextContent.clear();
    m_titleLabel->setText(
        localized(QStringLiteral("preview.image.title"), QStringLiteral("Image Preview")));
    m_textCountLabel->setText(withNumbers(
        localized(QStringLiteral("preview.image.count"), QStringLiteral("Image size: %d × %d")),
        {image.width(), image.height()}));
    loadText({});
    m_imageView->setImage(image);
    resetSearchState();
    m_contentStack->setCurrentWidget(m_imageView);
    updateTextEditingUI();
}

void ClipboardTextPreviewContentView::loadText(const QString &text)
{
    m_document->load(text);
    m_textView->setExtraSelections({});
    QTextCursor start(m_textView->document());
    m_textView->setTextCursor(start);
    m_textView->ensureCursorVisible();
}

void ClipboardTextPreviewContentView::resetPreviewState()
{
    if (m_pendingTransientHintReset)
        m_scheduler.cancel(*m_pendingTransientHintReset);
    m_pendingTransientHintReset.reset();
    m_isShowingTransientHint = false;
    ++m_showing;
    resetSearchState();
    m_currentPreviewItem.reset();
    m_currentPreviewItemID.reset();
    m_imageView->setImage({});
    m_isTextEditing = false;
    m_isSaving = false;
    m_textView->setEditable(false);
    loadText({});
    m_originalTextContent.clear();
    updateTextEditingUI();
}

void ClipboardTextPreviewContentView::focusContent()
{
    if (m_previewMode == PreviewMode::text)
        m_textView->setFocus(Qt::OtherFocusReason);
    else
        m_imageView->setFocus(Qt::OtherFocusReason);
}

void ClipboardTextPreviewContentView::applyPreviewModeUI()
{
    setMatchNavigationEnabled(m_previewMode == PreviewMode::text && !m_highlightedRanges.isEmpty());
    updateMatchCountLabel();
    updateTextEditingUI();
}

QString ClipboardTextPreviewContentView::currentText() const
{
    return m_isTextEditing ? m_document->text() : m_originalTextContent;
}

// Search.

void ClipboardTextPreviewContentView::updateSearch(const QString &query, bool immediate)
{
    m_search->invalidate();
    if (m_previewMode == PreviewMode::image) {
        performImageSearch(query);
        return;
    }
    if (query.isEmpty()) {
        clearTextHighlights();
        m_lastSearchQuery.clear();
        m_lastSearchWasCapped = false;
        m_totalMatchCount = 0;
        m_currentMatchIndex.reset();
        updateMatchCountLabel();
        return;
    }
    PreviewTextSearch::Previous previous;
    if (m_rangesDescribeText && !m_lastSearchWasCapped) {
        previous.query = m_lastSearchQuery;
        previous.ranges = m_highlightedRanges;
    }
    m_search->search(currentText(), query, previous, immediate);
}

void ClipboardTextPreviewContentView::applySearchResults(const PreviewTextSearch::Result &result)
{
    if (m_previewMode != PreviewMode::text)
        return;
    applyHighlights(result.matches.ranges);
    m_rangesDescribeText = !m_isTextEditing;
    m_lastSearchQuery = result.query;
    m_lastSearchWasCapped = result.matches.capped;
    m_totalMatchCount = result.matches.total;
    if (!m_highlightedRanges.isEmpty()) {
        selectMatch(0);
    } else {
        m_currentMatchIndex.reset();
        m_textView->setTextCursor(QTextCursor(m_textView->document()));
    }
    updateMatchCountLabel();
}

void ClipboardTextPreviewContentView::performImageSearch(const QString &query)
{
    // Text in images is searched once images are analysed; until then any query finds nothing.
    m_lastSearchQuery = query;
    m_lastSearchWasCapped = false;
    m_totalMatchCount = 0;
    m_currentMatchIndex.reset();
    updateMatchCountLabel();
}

void ClipboardTextPreviewContentView::applyHighlights(const QList<TextRange> &ranges)
{
    QList<QTextEdit::ExtraSelection> selections;
    selections.reserve(ranges.size());
    QTextCharFormat format;
    format.setBackground(highlightColor);
    for (const TextRange &range : ranges) {
        const TextRange inDocument = m_document->documentRange(range);
        QTextCursor cursor(m_textView->document());
        cursor.setPosition(int(inDocument.location));
        cursor.setPosition(int(inDocument.end()), QTextCursor::KeepAnchor);
        selections.append({cursor, format});
    }
    m_textView->setExtraSelections(selections);
    m_highlightedRanges = ranges;
}

void ClipboardTextPreviewContentView::selectMatch(qsizetype index)
{
    m_currentMatchIndex = index;
    if (m_previewMode != PreviewMode::text)
        return;
    const TextRange inDocument = m_document->documentRange(m_highlightedRanges.at(index));
    QTextCursor cursor(m_textView->document());
    cursor.setPosition(int(inDocument.location));
    cursor.setPosition(int(inDocument.end()), QTextCursor::KeepAnchor);
    m_textView->setTextCursor(cursor);
    m_textView->ensureCursorVisible();
}

void ClipboardTextPreviewContentView::clearTextHighlights()
{
    m_search->invalidate();
    if (m_highlightedRanges.isEmpty())
        return;
    m_textView->setExtraSelections({});
    m_highlightedRanges.clear();
    m_textView->setTextCursor(QTextCursor(m_textView->document()));
}

void ClipboardTextPreviewContentView::resetSearchState()
{
    m_search->invalidate();
    clearTextHighlights();
    m_lastSearchQuery.clear();
    m_lastSearchWasCapped = false;
    m_totalMatchCount = 0;
    m_currentMatchIndex.reset();
    m_rangesDescribeText = true;
    updateMatchCountLabel();
}

bool ClipboardTextPreviewContentView::jumpToMatch(int offset)
{
    const qsizetype count = m_highlightedRanges.size();
    if (count == 0 || m_previewMode != PreviewMode::text)
        return false;
    const qsizetype base = validMatchIndex().value_or(offset > 0 ? -1 : 0);
    selectMatch(((base + offset) % count + count) % count);
    updateMatchCountLabel();
    return true;
}

std::optional<qsizetype> ClipboardTextPreviewContentView::validMatchIndex() const
{
    if (m_currentMatchIndex && *m_currentMatchIndex >= 0
        && *m_currentMatchIndex < m_highlightedRanges.size())
        return m_currentMatchIndex;
    return std::nullopt;
}

void ClipboardTextPreviewContentView::updateMatchCountLabel()
{
    if (m_lastSearchQuery.isEmpty()) {
        m_matchCountLabel->clear();
        setMatchNavigationEnabled(false);
        return;
    }
    if (m_totalMatchCount == 0) {
        m_matchCountLabel->setText(QStringLiteral("0"));
        setMatchNavigationEnabled(false);
        return;
    }
    const std::optional<qsizetype> current = validMatchIndex();
    m_matchCountLabel->setText(
        QStringLiteral("%1/%2").arg(current ? *current + 1 : 0).arg(m_totalMatchCount));
    setMatchNavigationEnabled(!m_highlightedRanges.isEmpty());
}

void ClipboardTextPreviewContentView::setMatchNavigationEnabled(bool enabled)
{
    m_previousMatchButton->setEnabled(enabled);
    m_nextMatchButton->setEnabled(enabled);
}

void ClipboardTextPreviewContentView::rerunLastSearch()
{
    if (m_lastSearchQuery.isEmpty())
        updateMatchCountLabel();
    else
        updateSearch(m_lastSearchQuery, true);
}

// Editing.

bool ClipboardTextPreviewContentView::canEditCurrentItem() const
{
    return m_previewMode == PreviewMode::text && m_currentPreviewItem && m_currentPreviewItemID
        && (m_currentPreviewItem->contentType == ClipboardContentType::text
            || m_currentPreviewItem->contentType == ClipboardContentType::url);
}

bool ClipboardTextPreviewContentView::hasUnsavedTextChanges() const
{
    return m_isTextEditing && !m_document->isUnchanged();
}

void ClipboardTextPreviewContentView::beginTextEditing()
{
    if (!canEditCurrentItem() || m_isTextEditing) {
        if (!canEditCurrentItem())
            m_beeper.beep();
        return;
    }
    m_isTextEditing = true;
    // A search still on its way must not paint into the text being edited.
    clearTextHighlights();
    m_rangesDescribeText = false;
    m_totalMatchCount = 0;
    m_currentMatchIndex.reset();
    updateMatchCountLabel();
    updateTextEditingUI();
    m_textView->setFocus(Qt::OtherFocusReason);
}

void ClipboardTextPreviewContentView::leaveEditing()
{
    m_isTextEditing = false;
    m_isSaving = false;
    m_textView->setEditable(false);
}

bool ClipboardTextPreviewContentView::cancelTextEditing()
{
    if (!m_isTextEditing || m_isSaving)
        return false;
    leaveEditing();
    if (!m_document->isUnchanged())
        loadText(m_originalTextContent);
    if (m_previewMode == PreviewMode::text)
        rerunLastSearch();
    updateTextEditingUI();
    m_textView->setFocus(Qt::OtherFocusReason);
    return true;
}

void ClipboardTextPreviewContentView::saveTextEditing()
{
    if (!canEditCurrentItem() || !m_isTextEditing || m_isSaving) {
        m_beeper.beep();
        return;
    }
    const QString newText = normalizeLineBreaks(m_document->text());
    if (newText == normalizeLineBreaks(m_originalTextContent)) {
        leaveEditing();
        if (m_previewMode == PreviewMode::text)
            rerunLastSearch();
        updateTextEditingUI();
        return;
    }
    // A blank text has nothing to preview; the history would keep it all the same.
    if (newText.trimmed().isEmpty()) {
        m_beeper.beep();
        return;
    }
    if (!onTextSaveRequested) {
        handleTextSaveCompletion(*m_currentPreviewItemID, m_showing, std::nullopt);
        return;
    }
    m_isSaving = true;
    updateTextEditingUI();
    QPointer<ClipboardTextPreviewContentView> self(this);
    onTextSaveRequested(*m_currentPreviewItemID, newText,
                        [self, id = *m_currentPreviewItemID,
                         showing = m_showing](std::optional<ClipboardItem> item) {
                            if (self)
                                self->handleTextSaveCompletion(id, showing, item);
                        });
}

void ClipboardTextPreviewContentView::handleTextSaveCompletion(
    const QUuid &id, quint64 showing, const std::optional<ClipboardItem> &item)
{
    m_isSaving = false;
    // An answer for an entry no longer on display changes nothing shown.
    if (showing != m_showing || m_currentPreviewItemID != id) {
        updateTextEditingUI();
        return;
    }
    const std::optional<QString> text = item ? previewableText(*item) : std::nullopt;
    if (!text) {
        m_beeper.beep();
        updateTextEditingUI();
        return;
    }
    const QString query = m_lastSearchQuery;
    showText(*item, *text);
    if (!query.isEmpty())
        updateSearch(query, false);
    m_textView->setFocus(Qt::OtherFocusReason);
}

void ClipboardTextPreviewContentView::showUnsavedEditsHint()
{
    if (m_pendingTransientHintReset)
        m_scheduler.cancel(*m_pendingTransientHintReset);
    m_isShowingTransientHint = true;
    m_hintLabel->setText(localized(QStringLiteral("preview.text.unsaved.inline_hint"),
                                   QStringLiteral("You have unsaved edits. Save or revert before "
                                                  "closing.")));
    // The warning comes up from a lighter orange.
    m_hintFade->stop();
    m_hintFade->setStartValue(0.68);
    m_hintFade->setEndValue(1.0);
    m_hintFade->start();
    m_pendingTransientHintReset = m_scheduler.schedule(transientHintDuration, [this] {
        m_pendingTransientHintReset.reset();
        m_isShowingTransientHint = false;
        updateTextEditingUI();
    });
}

void ClipboardTextPreviewContentView::closePreview()
{
    if (m_isTextEditing && hasUnsavedTextChanges()) {
        showUnsavedEditsHint();
        m_textView->setFocus(Qt::OtherFocusReason);
        return;
    }
    if (m_onCloseRequested)
        m_onCloseRequested();
}

void ClipboardTextPreviewContentView::updateTextEditingUI()
{
    const bool editable = canEditCurrentItem();
    const bool unsaved = hasUnsavedTextChanges();
    const bool open = !m_isSaving;
    m_textActionStackView->setVisible(editable);
    m_editTextButton->setVisible(editable && !m_isTextEditing);
    m_editTextButton->setEnabled(editable && !m_isTextEditing && open);
    m_saveTextButton->setVisible(editable && m_isTextEditing);
    m_cancelEditButton->setVisible(editable && m_isTextEditing);
    m_saveTextButton->setEnabled(editable && m_isTextEditing && unsaved && open);
    m_cancelEditButton->setEnabled(editable && m_isTextEditing && unsaved && open);
    m_closeButton->setEnabled(open);
    m_closeButton->setToolTip(
        m_isTextEditing && unsaved
            ? localized(QStringLiteral("preview.close.unsaved.tooltip"),
                        QStringLiteral("Unsaved edits. Save or discard before closing."))
            : localized(QStringLiteral("preview.close.tooltip"), QStringLiteral("Close Preview")));
    // While a save is out the text stays as sent.
    m_textView->setEditable(editable && m_isTextEditing && open);

    if (!m_isTextEditing && m_isShowingTransientHint) {
        if (m_pendingTransientHintReset)
            m_scheduler.cancel(*m_pendingTransientHintReset);
        m_pendingTransientHintReset.reset();
        m_isShowingTransientHint = false;
    }
    if (!m_isShowingTransientHint) {
        m_hintFade->stop();
        setLabelColor(m_hintLabel, palette().color(QPalette::PlaceholderText));
        if (!m_isTextEditing)
            m_hintLabel->setText(localized(QStringLiteral("preview.text.hint"),
                                           QStringLiteral("Press Space or Esc to close")));
        else if (m_currentPreviewItem
                 && m_currentPreviewItem->contentType == ClipboardContentType::url)
            m_hintLabel->setText(
                localized(QStringLiteral("preview.link.editing.hint"),
                          QStringLiteral("Editing link. ⌘S to save, Esc to cancel.")));
        else
            m_hintLabel->setText(
                localized(QStringLiteral("preview.text.editing.hint"),
                          QStringLiteral("Editing text. ⌘S to save, Esc to cancel.")));
    }
    if (m_isTextEditing != m_reportedEditingState) {
        m_reportedEditingState = m_isTextEditing;
        if (onTextEditingStateChanged)
            onTextEditingStateChanged(m_isTextEditing);
    }
}
