#include "ClipboardTextPreviewContentView.h"

#include "l10n/LanguageManager.h"
#include "model/PreviewableText.h"
#include "model/UuidText.h"
#include "platform/clipboard/Pasteboard.h"
#include "platform/core/Log.h"
#include "platform/core/MainQueue.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/Scheduler.h"
#include "platform/desktop/Beeper.h"
#include "preview/ClipboardPreviewImageView.h"
#include "preview/ClipboardTextPreviewTextView.h"
#include "preview/ImageAnalysisCache.h"
#include "preview/ImageLiveTextOverlay.h"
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
#include <QWheelEvent>

#include <cmath>
#include <vector>

namespace {
constexpr int sideMargin = 18;
constexpr int cornerRadius = 28;
// Texts up to this length are counted on the spot, longer ones on another thread.
constexpr qsizetype synchronousCountLength = 1'000'000;
constexpr std::chrono::milliseconds transientHintDuration {1800};
// Long enough to read why an edit was not saved.
constexpr std::chrono::milliseconds saveFailureHintDuration {6000};
const QColor highlightColor(255, 204, 0, 102);
const QColor hintOrange(255, 149, 0);
constexpr qreal minimumMagnification = 0.05;
constexpr qreal minimumMaxMagnification = 6;
constexpr qreal buttonZoomStep = 1.2;
constexpr qreal wheelZoomBase = 1.12;
// A trackpad's precise deltas count this much of a wheel step.
constexpr qreal preciseScrollFactor = 0.125;

QString boolText(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

// The recognised lines, each trimmed, blank ones left out.
QString recognizedLines(const RecognizedText &text)
{
    QStringList lines;
    for (const RecognizedLine &line : text.lines) {
        const QString trimmed = line.text.trimmed();
        if (!trimmed.isEmpty())
            lines.append(trimmed);
    }
    return lines.join(QLatin1Char('\n'));
}

// Whether range starts and ends between two characters of text, not inside a surrogate pair.
bool fallsOnCharacters(const QString &text, const TextRange &range)
{
    const auto between = [&text](qsizetype at) {
        return at <= 0 || at >= text.size() || !text.at(at).isLowSurrogate();
    };
    return between(range.location) && between(range.end());
}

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
    Scheduler &scheduler, Beeper &beeper, TextRecognizer &recognizer, Pasteboard &pasteboard,
    PreviewTextSearch::Executor searchExecutor, QWidget *parent)
    : QWidget(parent)
    , m_scheduler(scheduler)
    , m_beeper(beeper)
    , m_recognizer(recognizer)
    , m_pasteboard(pasteboard)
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
    updateOCRButtonState();
    updateZoomControls();
    updateTextEditingUI();
}

ClipboardTextPreviewContentView::~ClipboardTextPreviewContentView()
{
    if (m_pendingTransientHintReset)
        m_scheduler.cancel(*m_pendingTransientHintReset);
    resetImageAnalysisState();
    if (m_fallbackRequest)
        m_recognizer.cancel(*m_fallbackRequest);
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
    m_ocrButton = makeButton(
        QStringLiteral("document-scan"), QStringLiteral("preview-ocr"),
        localized(QStringLiteral("preview.ocr.tooltip"), QStringLiteral("Recognize Text")));
    m_interactionModeButton = makeButton(QStringLiteral("edit-select-text"),
                                         QStringLiteral("preview-text-select"), QString());
    m_zoomOutButton
        = makeButton(QStringLiteral("zoom-out"), QStringLiteral("preview-zoom-out"),
                     localized(QStringLiteral("preview.zoom.out"), QStringLiteral("Zoom Out")));
    m_zoomResetButton
        = makeButton(QStringLiteral("zoom-original"), QStringLiteral("preview-zoom-reset"),
                     localized(QStringLiteral("preview.zoom.reset"), QStringLiteral("Reset Zoom")));
    m_zoomInButton
        = makeButton(QStringLiteral("zoom-in"), QStringLiteral("preview-zoom-in"),
                     localized(QStringLiteral("preview.zoom.in"), QStringLiteral("Zoom In")));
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
    connect(m_ocrButton, &QAbstractButton::clicked, this, [this] { startOCR(); });
    connect(m_interactionModeButton, &QAbstractButton::clicked, this,
            [this] { toggleImageInteractionMode(); });
    connect(m_zoomOutButton, &QAbstractButton::clicked, this, [this] { zoomOutImage(); });
    connect(m_zoomResetButton, &QAbstractButton::clicked, this, [this] { resetImageZoom(); });
    connect(m_zoomInButton, &QAbstractButton::clicked, this, [this] { zoomInImage(); });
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

    m_imageActionStackView = new QWidget(this);
    auto *imageActions = new QHBoxLayout(m_imageActionStackView);
    imageActions->setContentsMargins(0, 0, 0, 0);
    imageActions->setSpacing(PreviewNavButton::visibleGap(4));
    for (PreviewNavButton *button :
         {m_ocrButton, m_interactionModeButton, m_zoomOutButton, m_zoomResetButton, m_zoomInButton})
        imageActions->addWidget(button);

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
    header->addWidget(m_imageActionStackView);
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
    m_imageView->onScrollWheel = [this](QWheelEvent *event) { return handleZoomScroll(event); };
    m_imageView->shouldBeginPan = [this] { return canPanImage(); };
    m_imageView->onPan = [this](ClipboardPreviewImageView::PanPhase phase, QPointF translation) {
        handleImagePan(phase, translation);
    };
    m_imageView->cursorProvider
        = [this] { return canPanImage() ? Qt::OpenHandCursor : Qt::ArrowCursor; };
    m_imageView->onViewportResized = [this] { imageViewportResized(); };
    m_imageView->overlay()->onCopyRequested
        = [this](const QString &text) { writeCopiedText(text); };
    m_ocrPanel = new PreviewOCRPanel(m_scheduler, this);
    connect(m_ocrPanel->copyButton(), &QAbstractButton::clicked, this, [this] { copyOCRText(); });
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
    layout->addSpacing(8);
    layout->addWidget(m_ocrPanel);
    layout->addSpacing(10);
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
    m_currentPreviewImage = QImage();
    m_imageView->setImage({});
    resetImageAnalysisState();
    m_imageFitMagnification = 1;
    m_initialImageMagnification = 0;
    m_lastImageViewportSize = {};
    resetOCRState();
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
    m_imageInteractionMode = ImageInteractionMode::textSelection;
    beginShowing(PreviewMode::image, std::nullopt, item.id);
    m_originalTextContent.clear();
    m_titleLabel->setText(
        localized(QStringLiteral("preview.image.title"), QStringLiteral("Image Preview")));
    m_textCountLabel->setText(withNumbers(
        localized(QStringLiteral("preview.image.count"), QStringLiteral("Image size: %d × %d")),
        {image.width(), image.height()}));
    m_currentPreviewImage = image;
    loadText({});
    resetImageAnalysisState();
    m_contentStack->setCurrentWidget(m_imageView);
    m_imageView->setImage(image);
    applyImageInteractionModeToOverlay();
    m_initialImageMagnification = 0;
    resetOCRState();
    applyCachedImageAnalysis();
    if (!m_imageAnalysis)
        scheduleImageAnalysisPrewarm();
    refitImageToViewport(true);
    resetSearchState();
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
    m_ocrPanel->resetOCRCopyFeedback();
    ++m_showing;
    resetSearchState();
    resetImageAnalysisState();
    resetOCRState();
    m_currentPreviewItem.reset();
    m_currentPreviewItemID.reset();
    m_currentPreviewImage = QImage();
    m_imageView->setImage({});
    m_imageFitMagnification = 1;
    m_initialImageMagnification = 0;
    m_lastImageViewportSize = {};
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
    const bool image = m_previewMode == PreviewMode::image;
    for (PreviewNavButton *button :
         {m_ocrButton, m_interactionModeButton, m_zoomOutButton, m_zoomResetButton, m_zoomInButton})
        button->setVisible(image);
    m_imageView->overlay()->setVisible(image);
    setMatchNavigationEnabled(image ? !m_imageHighlightedRanges.isEmpty()
                                    : !m_highlightedRanges.isEmpty());
    if (!image)
        m_ocrPanel->setOCRContainerVisible(false, true);
    updateMatchCountLabel();
    updateOCRButtonState();
    updateInteractionModeButton();
    updateZoomControls();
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
    m_lastSearchQuery = query;
    m_lastSearchWasCapped = false;
    if (!query.isEmpty() && m_recognizer.isSupported()) {
        if (m_imageAnalysis) {
            searchAnalysisText(query);
            return;
        }
        m_imageHighlightedRanges.clear();
        m_imageView->overlay()->setSelectedRange(std::nullopt);
        m_totalMatchCount = 0;
        m_currentMatchIndex.reset();
        // The search runs when the analysis arrives; the label waits for it meanwhile.
        startImageAnalysis(true, TextRecognizer::Priority::UserInitiated);
        updateMatchCountLabel();
        return;
    }
    m_imageHighlightedRanges.clear();
    m_imageView->overlay()->setSelectedRange(std::nullopt);
    m_totalMatchCount = 0;
    m_currentMatchIndex.reset();
    updateMatchCountLabel();
}

void ClipboardTextPreviewContentView::searchAnalysisText(const QString &query)
{
    if (m_previewMode != PreviewMode::image)
        return;
    ImageLiveTextOverlay *overlay = m_imageView->overlay();
    if (query.isEmpty() || !m_imageAnalysis) {
        m_imageHighlightedRanges.clear();
        overlay->setSelectedRange(std::nullopt);
        m_totalMatchCount = 0;
        m_currentMatchIndex.reset();
    } else {
        const QString text
            = overlay->text().isEmpty() ? m_imageAnalysis->transcript() : overlay->text();
        const TextMatchFinder::Matches matches = TextMatchFinder::findCappedMatches(
            text, query, PreviewTextSearch::maxHighlightedMatches);
        m_imageHighlightedRanges.clear();
        for (const TextRange &range : matches.ranges) {
            if (fallsOnCharacters(text, range))
                m_imageHighlightedRanges.append(range);
        }
        m_totalMatchCount = matches.total;
        if (!m_imageHighlightedRanges.isEmpty()) {
            // The current match keeps its place while the query changes, within the matches.
            const qsizetype last = m_imageHighlightedRanges.size() - 1;
            m_currentMatchIndex
                = std::min(last, std::max<qsizetype>(0, m_currentMatchIndex.value_or(0)));
            overlay->setSelectedRange(m_imageHighlightedRanges.at(*m_currentMatchIndex));
        } else {
            m_currentMatchIndex.reset();
            overlay->setSelectedRange(std::nullopt);
        }
    }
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
    if (m_previewMode == PreviewMode::image) {
        m_imageView->overlay()->setSelectedRange(m_imageHighlightedRanges.at(index));
        return;
    }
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
    m_imageHighlightedRanges.clear();
    m_imageView->overlay()->setSelectedRange(std::nullopt);
    updateMatchCountLabel();
}

bool ClipboardTextPreviewContentView::jumpToMatch(int offset)
{
    const qsizetype count = m_previewMode == PreviewMode::image ? m_imageHighlightedRanges.size()
                                                                : m_highlightedRanges.size();
    if (count == 0)
        return false;
    const qsizetype base = validMatchIndex().value_or(offset > 0 ? -1 : 0);
    selectMatch(((base + offset) % count + count) % count);
    updateMatchCountLabel();
    return true;
}

std::optional<qsizetype> ClipboardTextPreviewContentView::validMatchIndex() const
{
    const qsizetype stored = m_previewMode == PreviewMode::image ? m_imageHighlightedRanges.size()
                                                                 : m_highlightedRanges.size();
    if (m_currentMatchIndex && *m_currentMatchIndex >= 0 && *m_currentMatchIndex < stored)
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
        m_matchCountLabel->setText(m_isAnalyzingImageSearch ? QStringLiteral("…")
                                                            : QStringLiteral("0"));
        setMatchNavigationEnabled(false);
        return;
    }
    const std::optional<qsizetype> current = validMatchIndex();
    m_matchCountLabel->setText(
        QStringLiteral("%1/%2").arg(current ? *current + 1 : 0).arg(m_totalMatchCount));
    setMatchNavigationEnabled(m_previewMode == PreviewMode::image
                                  ? !m_imageHighlightedRanges.isEmpty()
                                  : !m_highlightedRanges.isEmpty());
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
        handleTextSaveCompletion(*m_currentPreviewItemID, m_showing,
                                 Error {QStringLiteral("nothing stores the edit")}, newText);
        return;
    }
    m_isSaving = true;
    updateTextEditingUI();
    QPointer<ClipboardTextPreviewContentView> self(this);
    onTextSaveRequested(*m_currentPreviewItemID, newText,
                        [self, id = *m_currentPreviewItemID, showing = m_showing,
                         newText](Expected<ClipboardItem> item) {
                            if (self)
                                self->handleTextSaveCompletion(id, showing, item, newText);
                        });
}

void ClipboardTextPreviewContentView::handleTextSaveCompletion(const QUuid &id, quint64 showing,
                                                               const Expected<ClipboardItem> &item,
                                                               const QString &savedText)
{
    m_isSaving = false;
    // An answer for an entry no longer on display changes nothing shown.
    if (showing != m_showing || m_currentPreviewItemID != id) {
        updateTextEditingUI();
        return;
    }
    // Not saved: the editor stays open with the user's text, and says why.
    if (!item) {
        m_beeper.beep();
        updateTextEditingUI();
        showTransientHint(
            localized(QStringLiteral("preview.text.save_failed"), QStringLiteral("Not saved: %1"))
                .arg(item.error().description),
            saveFailureHintDuration);
        return;
    }
    // The history keeps a long text in its store; the text shown is the one just saved.
    const QString query = m_lastSearchQuery;
    showText(*item, savedText);
    if (!query.isEmpty())
        updateSearch(query, false);
    m_textView->setFocus(Qt::OtherFocusReason);
}

void ClipboardTextPreviewContentView::showUnsavedEditsHint()
{
    showTransientHint(localized(QStringLiteral("preview.text.unsaved.inline_hint"),
                                QStringLiteral("You have unsaved edits. Save or revert before "
                                               "closing.")),
                      transientHintDuration);
}

void ClipboardTextPreviewContentView::showTransientHint(const QString &text,
                                                        std::chrono::milliseconds duration)
{
    if (m_pendingTransientHintReset)
        m_scheduler.cancel(*m_pendingTransientHintReset);
    m_isShowingTransientHint = true;
    m_hintLabel->setText(text);
    // The warning comes up from a lighter orange.
    m_hintFade->stop();
    m_hintFade->setStartValue(0.68);
    m_hintFade->setEndValue(1.0);
    m_hintFade->start();
    m_pendingTransientHintReset = m_scheduler.schedule(duration, [this] {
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

// Image geometry, zoom and pan.

void ClipboardTextPreviewContentView::refitImageToViewport(bool resetToFit)
{
    if (m_previewMode != PreviewMode::image)
        return;
    if (QLayout *viewLayout = layout())
        viewLayout->activate();
    updateImageZoomLimits(resetToFit);
    const QSizeF visible = m_imageView->visibleSize();
    // The first fit on screen is where the reset button goes back to.
    if (m_initialImageMagnification <= 0 && isVisible() && visible.width() > 1
        && visible.height() > 1)
        m_initialImageMagnification = m_imageView->magnification();
    m_lastImageViewportSize = visible;
    updateZoomControls();
}

void ClipboardTextPreviewContentView::updateImageZoomLimits(bool resetToFit)
{
    const QSizeF canvas = m_imageView->imageCanvasSize();
    const QSizeF visible = m_imageView->visibleSize();
    if (m_previewMode != PreviewMode::image || canvas.width() <= 1 || canvas.height() <= 1
        || visible.width() <= 1 || visible.height() <= 1)
        return;
    const qreal fit = m_imageView->fitMagnification();
    m_imageFitMagnification = fit;
    const qreal minimum = std::max(fit * 0.25, minimumMagnification);
    const qreal maximum = std::max(fit * 10, minimumMaxMagnification);
    m_imageView->setMagnificationLimits(minimum, maximum);
    const qreal current = m_imageView->magnification();
    const qreal target = resetToFit ? fit : std::clamp(current, minimum, maximum);
    m_imageView->updateImageCanvas(target);
    if (!resetToFit && std::abs(current - target) <= 0.001) {
        updateZoomControls();
        return;
    }
    setImageMagnification(target);
}

void ClipboardTextPreviewContentView::imageViewportResized()
{
    if (m_previewMode != PreviewMode::image)
        return;
    const QSizeF visible = m_imageView->visibleSize();
    if (visible.width() <= 1 || visible.height() <= 1)
        return;
    if (std::abs(visible.width() - m_lastImageViewportSize.width()) <= 0.5
        && std::abs(visible.height() - m_lastImageViewportSize.height()) <= 0.5)
        return;
    // An image at fit stays fitted; a zoomed one keeps its magnification within the new limits.
    updateImageZoomLimits(std::abs(m_imageView->magnification() - m_imageFitMagnification) <= 0.02);
    m_lastImageViewportSize = visible;
}

void ClipboardTextPreviewContentView::setImageMagnification(qreal magnification,
                                                            std::optional<QPointF> anchor)
{
    if (m_previewMode != PreviewMode::image)
        return;
    const qreal clamped = std::min(std::max(magnification, m_imageView->minMagnification()),
                                   m_imageView->maxMagnification());
    const QSizeF canvas = m_imageView->canvasSize();
    m_imageView->setMagnification(
        clamped, anchor.value_or(QPointF(canvas.width() / 2, canvas.height() / 2)));
    updateZoomControls();
}

void ClipboardTextPreviewContentView::updateZoomControls()
{
    if (m_previewMode != PreviewMode::image) {
        for (PreviewNavButton *button : {m_zoomOutButton, m_zoomResetButton, m_zoomInButton})
            button->setEnabled(false);
    } else {
        const qreal m = m_imageView->magnification();
        const qreal minimum = m_imageView->minMagnification();
        const qreal maximum = m_imageView->maxMagnification();
        const qreal reset = std::clamp(m_initialImageMagnification > 0 ? m_initialImageMagnification
                                                                       : m_imageFitMagnification,
                                       minimum, maximum);
        m_zoomOutButton->setEnabled(minimum + 0.001 < m);
        m_zoomInButton->setEnabled(m < maximum - 0.001);
        m_zoomResetButton->setEnabled(std::abs(m - reset) > 0.001);
    }
    stopPanningIfNotAllowed();
}

void ClipboardTextPreviewContentView::stopPanningIfNotAllowed()
{
    const bool allowed = canPanImage();
    m_imageView->setPanEnabled(allowed);
    if (!allowed)
        m_panCursor.reset();
    m_imageView->updateCursor();
}

bool ClipboardTextPreviewContentView::isZoomScrollEvent(const QWheelEvent *event)
{
    const Qt::KeyboardModifiers modifiers = event->modifiers();
    if (modifiers & Qt::AltModifier)
        return false;
    if (modifiers & (Qt::ControlModifier | Qt::MetaModifier))
        return true;
    const auto magnitude = [](int pixels, int eighths) {
        return std::abs(pixels) > 0 ? qreal(std::abs(pixels)) : std::abs(eighths) / 120.0;
    };
    const qreal dy = magnitude(event->pixelDelta().y(), event->angleDelta().y());
    const qreal dx = magnitude(event->pixelDelta().x(), event->angleDelta().x());
    if (dy <= 0.001)
        return false;
    // The vertical part has to dominate: a mainly sideways swipe scrolls.
    return dx * 0.8 <= dy;
}

bool ClipboardTextPreviewContentView::handleZoomScroll(QWheelEvent *event)
{
    if (m_previewMode != PreviewMode::image || m_currentPreviewImage.isNull()
        || !isZoomScrollEvent(event))
        return false;
    const bool precise = !event->pixelDelta().isNull();
    qreal delta = precise && event->pixelDelta().y() != 0 ? event->pixelDelta().y()
                                                          : event->angleDelta().y() / 120.0;
    if (std::abs(delta) <= 0.001)
        return false;
    if (precise)
        delta *= preciseScrollFactor;
    const qreal current = m_imageView->magnification();
    const qreal target
        = std::clamp(current * std::pow(wheelZoomBase, delta), m_imageView->minMagnification(),
                     m_imageView->maxMagnification());
    // At a limit the step is swallowed: the image neither zooms nor scrolls.
    if (std::abs(target - current) <= 0.0001)
        return true;
    const QPointF pointer = m_imageView->viewport()->mapFromGlobal(event->globalPosition());
    setImageMagnification(target, m_imageView->mapToCanvas(pointer));
    return true;
}

void ClipboardTextPreviewContentView::zoomInImage()
{
    if (m_previewMode == PreviewMode::image)
        setImageMagnification(m_imageView->magnification() * buttonZoomStep);
}

void ClipboardTextPreviewContentView::zoomOutImage()
{
    if (m_previewMode == PreviewMode::image)
        setImageMagnification(m_imageView->magnification() / buttonZoomStep);
}

void ClipboardTextPreviewContentView::resetImageZoom()
{
    if (m_previewMode != PreviewMode::image)
        return;
    setImageMagnification(std::clamp(
        m_initialImageMagnification > 0 ? m_initialImageMagnification : m_imageFitMagnification,
        m_imageView->minMagnification(), m_imageView->maxMagnification()));
}

bool ClipboardTextPreviewContentView::canPanImage() const
{
    if (m_previewMode != PreviewMode::image || m_imageInteractionMode != ImageInteractionMode::pan
        || m_currentPreviewImage.isNull()
        || m_imageView->magnification() <= m_imageFitMagnification + 0.01)
        return false;
    const QSizeF canvas = m_imageView->canvasSize();
    const QSizeF visible = m_imageView->visibleCanvasRect().size();
    return canvas.width() - visible.width() > 1 || canvas.height() - visible.height() > 1;
}

void ClipboardTextPreviewContentView::handleImagePan(ClipboardPreviewImageView::PanPhase phase,
                                                     QPointF translation)
{
    if (m_previewMode != PreviewMode::image)
        return;
    switch (phase) {
    case ClipboardPreviewImageView::PanPhase::began:
        if (canPanImage()) {
            m_imagePanStartOrigin = m_imageView->origin();
            m_panCursor.emplace(Qt::ClosedHandCursor);
        }
        break;
    case ClipboardPreviewImageView::PanPhase::changed:
        // The content follows the pointer.
        if (m_panCursor)
            m_imageView->setOrigin(m_imagePanStartOrigin
                                   - translation / m_imageView->magnification());
        break;
    case ClipboardPreviewImageView::PanPhase::ended:
        m_panCursor.reset();
        break;
    }
}

void ClipboardTextPreviewContentView::toggleImageInteractionMode()
{
    if (m_previewMode != PreviewMode::image)
        return;
    m_imageInteractionMode = m_imageInteractionMode == ImageInteractionMode::textSelection
        ? ImageInteractionMode::pan
        : ImageInteractionMode::textSelection;
    applyImageInteractionModeToOverlay();
    updateInteractionModeButton();
    stopPanningIfNotAllowed();
}

void ClipboardTextPreviewContentView::updateInteractionModeButton()
{
    m_interactionModeButton->setEnabled(m_previewMode == PreviewMode::image);
    if (m_previewMode != PreviewMode::image)
        return;
    if (m_imageInteractionMode == ImageInteractionMode::pan) {
        m_interactionModeButton->setIcon(QStringLiteral("transform-browse"),
                                         QStringLiteral(":/icons/preview-pan.svg"));
        m_interactionModeButton->setToolTip(
            localized(QStringLiteral("preview.image.interaction.pan"), QStringLiteral("Pan Mode")));
    } else {
        m_interactionModeButton->setIcon(QStringLiteral("edit-select-text"),
                                         QStringLiteral(":/icons/preview-text-select.svg"));
        m_interactionModeButton->setToolTip(localized(
            QStringLiteral("preview.image.interaction.text"), QStringLiteral("Text Mode")));
    }
}

// Image analysis and live text.

void ClipboardTextPreviewContentView::applyImageInteractionModeToOverlay()
{
    m_imageView->overlay()->setSelectionEnabled(m_imageInteractionMode
                                                    == ImageInteractionMode::textSelection
                                                && m_imageAnalysis.has_value());
}

void ClipboardTextPreviewContentView::applyCachedImageAnalysis()
{
    if (m_imageAnalysis || !m_currentPreviewItemID)
        return;
    std::optional<RecognizedText> cached
        = ImageAnalysisCache::shared().analysis(uuidText(*m_currentPreviewItemID));
    if (!cached)
        return;
    m_imageAnalysis = std::move(cached);
    m_imageView->overlay()->setAnalysis(m_imageAnalysis);
    applyImageInteractionModeToOverlay();
}

void ClipboardTextPreviewContentView::scheduleImageAnalysisPrewarm()
{
    if (m_pendingImageAnalysisWorkItem)
        m_scheduler.cancel(*m_pendingImageAnalysisWorkItem);
    m_pendingImageAnalysisWorkItem.reset();
    if (m_previewMode != PreviewMode::image || m_imageAnalysis || !m_recognizer.isSupported())
        return;
    m_pendingImageAnalysisWorkItem = m_scheduler.schedule(
        imageAnalysisPrewarmDelay,
        [this, generation = m_imageAnalysisGeneration, itemID = m_currentPreviewItemID] {
            m_pendingImageAnalysisWorkItem.reset();
            performImageAnalysisPrewarm(generation, itemID);
        });
}

void ClipboardTextPreviewContentView::performImageAnalysisPrewarm(
    qint64 generation, const std::optional<QUuid> &itemID)
{
    if (m_previewMode == PreviewMode::image && generation == m_imageAnalysisGeneration
        && itemID == m_currentPreviewItemID)
        startImageAnalysis(false, TextRecognizer::Priority::Utility);
}

void ClipboardTextPreviewContentView::startImageAnalysis(bool forSearch,
                                                         TextRecognizer::Priority priority)
{
    if (m_pendingImageAnalysisWorkItem)
        m_scheduler.cancel(*m_pendingImageAnalysisWorkItem);
    m_pendingImageAnalysisWorkItem.reset();
    if (m_previewMode != PreviewMode::image)
        return;
    if (!m_imageAnalysis)
        applyCachedImageAnalysis();
    if (m_imageAnalysis) {
        if (forSearch)
            searchAnalysisText(m_lastSearchQuery);
        return;
    }
    if (m_imageAnalysisTask) {
        // The running analysis serves this request too.
        if (forSearch) {
            m_isAnalyzingImageSearch = true;
            updateMatchCountLabel();
        }
        return;
    }
    if (m_currentPreviewImage.isNull() || !m_recognizer.isSupported())
        return;
    const qint64 generation = ++m_imageAnalysisGeneration;
    const std::optional<QUuid> itemID = m_currentPreviewItemID;
    if (forSearch) {
        m_isAnalyzingImageSearch = true;
        updateMatchCountLabel();
    }
    m_imageAnalysisTask = m_recognizer.recognize(
        itemID ? uuidText(*itemID) : QString(), m_currentPreviewImage, priority,
        [self = QPointer<ClipboardTextPreviewContentView>(this), generation,
         itemID](const TextRecognizer::Result &result) {
            if (self)
                self->handleImageAnalysisResult(generation, itemID, result);
        });
}

void ClipboardTextPreviewContentView::handleImageAnalysisResult(
    qint64 generation, const std::optional<QUuid> &itemID, const TextRecognizer::Result &result)
{
    if (m_previewMode != PreviewMode::image || generation != m_imageAnalysisGeneration
        || itemID != m_currentPreviewItemID)
        return;
    m_imageAnalysisTask.reset();
    m_isAnalyzingImageSearch = false;
    // A failed analysis is not kept, so the next request tries again.
    if (result.outcome == TextRecognizer::Outcome::Recognized) {
        m_imageAnalysis = result.text;
        if (m_currentPreviewItemID)
            ImageAnalysisCache::shared().insert(uuidText(*m_currentPreviewItemID), result.text);
    } else {
        m_imageAnalysis.reset();
    }
    m_imageView->overlay()->setAnalysis(m_imageAnalysis);
    applyImageInteractionModeToOverlay();
    if (!m_lastSearchQuery.isEmpty())
        searchAnalysisText(m_lastSearchQuery);
    else
        updateMatchCountLabel();
    handleAnalysisDeliveredForOCR();
}

void ClipboardTextPreviewContentView::resetImageAnalysisState()
{
    m_panCursor.reset();
    ++m_imageAnalysisGeneration;
    if (m_pendingImageAnalysisWorkItem)
        m_scheduler.cancel(*m_pendingImageAnalysisWorkItem);
    m_pendingImageAnalysisWorkItem.reset();
    if (m_imageAnalysisTask)
        m_recognizer.cancel(*m_imageAnalysisTask);
    m_imageAnalysisTask.reset();
    m_isAnalyzingImageSearch = false;
    m_imageAnalysis.reset();
    m_imageHighlightedRanges.clear();
    m_imageView->overlay()->setAnalysis(std::nullopt);
    applyImageInteractionModeToOverlay();
}

QString ClipboardTextPreviewContentView::overlayText() const
{
    return m_imageView->overlay()->text().trimmed();
}

void ClipboardTextPreviewContentView::writeCopiedText(const QString &text)
{
    // Announced first, so that capture does not take Larkspool's own copy for a new entry.
    NotificationCenter::defaultCenter().post(QStringLiteral("brinwickInternalCopyWillWrite"));
    m_pasteboard.clearContents();
    PasteboardContent content;
    content.setString(text);
    m_pasteboard.write(content);
}

// Text recognition panel.

void ClipboardTextPreviewContentView::startOCR()
{
    if (m_previewMode != PreviewMode::image || m_currentPreviewImage.isNull()
        || !m_currentPreviewItemID) {
        m_beeper.beep();
        return;
    }
    if (m_ocrPanel->isOCRContainerVisible()) {
        m_ocrPanel->setOCRContainerVisible(false, true);
        updateOCRButtonState();
        return;
    }
    if (m_isRecognizingImageText)
        return;
    const QUuid id = *m_currentPreviewItemID;
    const QString item = uuidText(id);
    if (m_cachedOCRItemID == id && m_cachedOCRText) {
        const QString cached = m_cachedOCRText->trimmed();
        logLine(QStringLiteral("[OCR] cache hit item=%1 length=%2").arg(item).arg(cached.size()));
        m_ocrPanel->setOCRContainerVisible(true, true);
        if (cached.isEmpty())
            showOCRMessage(QStringLiteral("preview.ocr.empty"),
                           QStringLiteral("No text recognized"),
                           PreviewOCRPanel::OCRTextStyle::placeholder);
        else
            m_ocrPanel->showOCRText(cached, PreviewOCRPanel::OCRTextStyle::result);
        updateOCRButtonState();
        return;
    }
    if (m_imageAnalysis) {
        const QString overlay = overlayText();
        logLine(QStringLiteral("[OCR] immediate overlay check item=%1 analysisLoaded=true "
                               "overlayLength=%2")
                    .arg(item)
                    .arg(overlay.size()));
        if (!overlay.isEmpty()) {
            m_ocrPanel->setOCRContainerVisible(true, true);
            showOCRResult(overlay);
            updateOCRButtonState();
            return;
        }
    }
    const qint64 generation = ++m_ocrGeneration;
    m_isRecognizingImageText = true;
    m_isWaitingForAnalysisOCR = true;
    logLine(QStringLiteral("[OCR] start item=%1 analysisLoaded=%2 overlayLength=%3")
                .arg(item, boolText(m_imageAnalysis.has_value()))
                .arg(overlayText().size()));
    updateOCRButtonState();
    m_ocrPanel->setOCRContainerVisible(true, true);
    showOCRMessage(QStringLiteral("preview.ocr.loading"), QStringLiteral("Recognizing text..."),
                   PreviewOCRPanel::OCRTextStyle::placeholder);
    if (!m_imageAnalysis)
        startImageAnalysis(false, TextRecognizer::Priority::UserInitiated);
    // The fallback recognition asks under the same key as the analysis, so while both run they
    // share one recognition.
    if (m_fallbackRequest)
        m_recognizer.cancel(*m_fallbackRequest);
    m_fallbackRequest = m_recognizer.recognize(
        item, m_currentPreviewImage, TextRecognizer::Priority::UserInitiated,
        [self = QPointer<ClipboardTextPreviewContentView>(this), id,
         generation](const TextRecognizer::Result &result) {
            if (!self)
                return;
            VisionOCRResult vision;
            if (result.outcome != TextRecognizer::Outcome::Recognized) {
                vision.kind = VisionOCRResult::Kind::failure;
                vision.value = result.error.isEmpty()
                    ? QStringLiteral("text recognition is not available")
                    : result.error;
            } else if (const QString text = recognizedLines(result.text); !text.isEmpty()) {
                vision = {VisionOCRResult::Kind::text, text};
            }
            self->handleVisionFallbackResult(vision, id, generation);
        });
}

void ClipboardTextPreviewContentView::handleVisionFallbackResult(const VisionOCRResult &result,
                                                                 const QUuid &itemID,
                                                                 qint64 generation)
{
    if (generation != m_ocrGeneration)
        return;
    m_fallbackRequest.reset();
    const QString overlay = overlayText();
    const QString item = uuidText(itemID);
    logLine(QStringLiteral("[OCR] fallback returned item=%1 overlayLength=%2 visionLength=%3 "
                           "analysisTaskActive=%4")
                .arg(item)
                .arg(overlay.size())
                .arg(result.kind == VisionOCRResult::Kind::text ? result.value.trimmed().size() : 0)
                .arg(boolText(m_imageAnalysisTask.has_value())));
    if (!overlay.isEmpty()) {
        m_isRecognizingImageText = false;
        m_isWaitingForAnalysisOCR = false;
        updateOCRButtonState();
        showOCRResult(overlay);
        return;
    }
    const bool analysisRunning = m_imageAnalysisTask.has_value();
    if (analysisRunning && result.kind != VisionOCRResult::Kind::text)
        return; // the run waits for the analysis
    m_isRecognizingImageText = false;
    m_isWaitingForAnalysisOCR = false;
    updateOCRButtonState();
    switch (result.kind) {
    case VisionOCRResult::Kind::text:
        showOCRResult(result.value);
        break;
    case VisionOCRResult::Kind::failure:
        logLine(QStringLiteral("OCR failed for item %1: %2").arg(item, result.value));
        showOCRMessage(QStringLiteral("preview.ocr.failed"),
                       QStringLiteral("Text recognition failed"),
                       PreviewOCRPanel::OCRTextStyle::error);
        break;
    case VisionOCRResult::Kind::empty:
        // The run is over with nothing found, also when an analysis loaded before it had no text.
        showOCRMessage(QStringLiteral("preview.ocr.empty"), QStringLiteral("No text recognized"),
                       PreviewOCRPanel::OCRTextStyle::placeholder);
        break;
    }
}

void ClipboardTextPreviewContentView::handleAnalysisDeliveredForOCR()
{
    if (!m_isWaitingForAnalysisOCR)
        return;
    if (!m_ocrPanel->isOCRContainerVisible() || !m_currentPreviewItemID) {
        // Hidden meanwhile: the run ends here, so the button does not stay disabled.
        m_isWaitingForAnalysisOCR = false;
        m_isRecognizingImageText = false;
        updateOCRButtonState();
        return;
    }
    const QString overlay = overlayText();
    logLine(QStringLiteral("[OCR] analysis delivered item=%1 overlayLength=%2 cachedLength=%3")
                .arg(uuidText(*m_currentPreviewItemID))
                .arg(overlay.size())
                .arg(m_cachedOCRText ? m_cachedOCRText->size() : -1));
    m_isWaitingForAnalysisOCR = false;
    if (!overlay.isEmpty()) {
        m_isRecognizingImageText = false;
        updateOCRButtonState();
        showOCRResult(overlay);
    } else if (m_isRecognizingImageText) {
        m_isRecognizingImageText = false;
        updateOCRButtonState();
        if (!m_cachedOCRText) {
            m_cachedOCRItemID = m_currentPreviewItemID;
            m_cachedOCRText = QString();
            showOCRMessage(QStringLiteral("preview.ocr.empty"),
                           QStringLiteral("No text recognized"),
                           PreviewOCRPanel::OCRTextStyle::placeholder);
        }
    }
}

void ClipboardTextPreviewContentView::showOCRResult(const QString &text)
{
    m_cachedOCRItemID = m_currentPreviewItemID;
    m_cachedOCRText = text;
    m_ocrPanel->showOCRText(text, PreviewOCRPanel::OCRTextStyle::result);
}

void ClipboardTextPreviewContentView::showOCRMessage(const QString &key, const QString &fallback,
                                                     PreviewOCRPanel::OCRTextStyle style)
{
    m_ocrPanel->showOCRText(localized(key, fallback), style);
}

void ClipboardTextPreviewContentView::updateOCRButtonState()
{
    const bool shown = m_ocrPanel->isOCRContainerVisible();
    m_ocrButton->setEnabled(m_previewMode == PreviewMode::image && !m_currentPreviewImage.isNull()
                            && (!m_isRecognizingImageText || shown));
    m_ocrButton->setToolTip(
        shown ? localized(QStringLiteral("preview.ocr.hide.tooltip"), QStringLiteral("Hide OCR"))
              : localized(QStringLiteral("preview.ocr.tooltip"), QStringLiteral("Recognize Text")));
}

void ClipboardTextPreviewContentView::resetOCRState()
{
    ++m_ocrGeneration;
    if (m_fallbackRequest)
        m_recognizer.cancel(*m_fallbackRequest);
    m_fallbackRequest.reset();
    m_isRecognizingImageText = false;
    m_isWaitingForAnalysisOCR = false;
    m_cachedOCRItemID.reset();
    m_cachedOCRText.reset();
    m_ocrPanel->showOCRText({}, PreviewOCRPanel::OCRTextStyle::result);
    m_ocrPanel->setOCRContainerVisible(false, false);
    updateOCRButtonState();
}

void ClipboardTextPreviewContentView::copyOCRText()
{
    const QString text = m_ocrPanel->text().trimmed();
    if (!m_ocrPanel->isOCRTextCopyable() || text.isEmpty()) {
        m_beeper.beep();
        return;
    }
    writeCopiedText(text);
    m_ocrPanel->showOCRCopySuccess();
}
