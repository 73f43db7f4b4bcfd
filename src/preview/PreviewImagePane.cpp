/*
 * Shows one preview image with zoom, pan, live text and text recognition, for an item identified
 * by its UUID. show() resets the state, sets the view up and starts the decodes. A source gets a
 * screen-sized decode from the loader plus detail decodes driven by the view's visible area, while
 * a ready QImage is shown as it is. Almost everything returns early unless the pane is active.
 * Analysis starts from a delayed prewarm, from a search or from the text recognition button, and
 * its result feeds the overlay, the search and the recognition panel. Generation counters for
 * analysis and recognition make callbacks from an earlier image or run stale.
 */
#include "PreviewImagePane.h"

#include "l10n/LanguageManager.h"
#include "model/UuidText.h"
#include "platform/clipboard/Pasteboard.h"
#include "platform/core/Log.h"
#include "platform/core/NotificationCenter.h"
#include "platform/desktop/Beeper.h"
#include "preview/ImageAnalysisCache.h"
#include "preview/ImageLiveTextOverlay.h"
#include "preview/PreviewNavButton.h"
#include "preview/PreviewTextSearch.h"

#include <QLayout>
#include <QPointer>
#include <QScreen>
#include <QWheelEvent>

#include <cmath>

namespace {
// This is the lowest zoom at any fit; a fit of 0.1 gives a floor of 0.05 instead of 0.025.
constexpr qreal minimumMagnification = 0.05;
// A small fit still allows zooming up to 6×, since ten times the fit alone may be less.
constexpr qreal minimumMaxMagnification = 6;
// Each zoom button press multiplies or divides the magnification by this.
constexpr qreal buttonZoomStep = 1.2;
// One wheel notch multiplies the magnification by this.
constexpr qreal wheelZoomBase = 1.12;
// A trackpad's precise deltas count this much of a wheel step.
constexpr qreal preciseScrollFactor = 0.125;

QString boolText(bool value)
{
    // Used in log lines only.
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

// The recognised lines, each trimmed, blank ones left out.
QString recognizedLines(const RecognizedText &text)
{
    // For example, lines " a ", "" and "b" give "a\nb".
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
    // A position before the start or at or past the end counts as a boundary. For example, in "x😀"
    // (size 3, low surrogate at 2), position 2 falls inside the pair.
    const auto between = [&text](qsizetype at) {
        return at <= 0 || at >= text.size() || !text.at(at).isLowSurrogate();
    };
    return between(range.location) && between(range.end());
}
} // namespace

PreviewImagePane::PreviewImagePane(Scheduler &scheduler, Beeper &beeper, TextRecognizer &recognizer,
                                   Pasteboard &pasteboard, QWidget *parent)
    : QObject(parent)
    , m_scheduler(scheduler)
    , m_beeper(beeper)
    , m_recognizer(recognizer)
    , m_pasteboard(pasteboard)
    , m_host(parent)
    , m_loader(new PreviewImageLoader(this))
    , m_recognition(recognizer, *m_loader)
    , m_detailLoader(scheduler)
    , m_imageView(new ClipboardPreviewImageView(parent))
    , m_ocrPanel(new PreviewOCRPanel(scheduler, parent))
{
    // The buttons are parented to the host widget; makeRow() lays them out in the order listed.
    m_ocrButton = new PreviewNavButton(
        QStringLiteral("document-scan"), QStringLiteral(":/icons/preview-ocr.svg"),
        localized(QStringLiteral("preview.ocr.tooltip"), QStringLiteral("Recognize Text")), parent);
    m_interactionModeButton = new PreviewNavButton(
        QStringLiteral("edit-select-text"), QStringLiteral(":/icons/preview-text-select.svg"),
        QString(), parent);
    m_zoomOutButton = new PreviewNavButton(
        QStringLiteral("zoom-out"), QStringLiteral(":/icons/preview-zoom-out.svg"),
        localized(QStringLiteral("preview.zoom.out"), QStringLiteral("Zoom Out")), parent);
    m_zoomResetButton = new PreviewNavButton(
        QStringLiteral("zoom-original"), QStringLiteral(":/icons/preview-zoom-reset.svg"),
        localized(QStringLiteral("preview.zoom.reset"), QStringLiteral("Reset Zoom")), parent);
    m_zoomInButton = new PreviewNavButton(
        QStringLiteral("zoom-in"), QStringLiteral(":/icons/preview-zoom-in.svg"),
        localized(QStringLiteral("preview.zoom.in"), QStringLiteral("Zoom In")), parent);
    m_actionRow = PreviewNavButton::makeRow(
        {m_ocrButton, m_interactionModeButton, m_zoomOutButton, m_zoomResetButton, m_zoomInButton},
        parent);
    connect(m_ocrButton, &QAbstractButton::clicked, this, [this] { startOCR(); });
    connect(m_interactionModeButton, &QAbstractButton::clicked, this,
            [this] { toggleImageInteractionMode(); });
    connect(m_zoomOutButton, &QAbstractButton::clicked, this, [this] { zoomOutImage(); });
    connect(m_zoomResetButton, &QAbstractButton::clicked, this, [this] { resetImageZoom(); });
    connect(m_zoomInButton, &QAbstractButton::clicked, this, [this] { zoomInImage(); });
    connect(m_ocrPanel->copyButton(), &QAbstractButton::clicked, this, [this] { copyOCRText(); });

    // The view only reports input; the pane decides on zoom, pan and cursor, and
    // handleZoomScroll()'s result tells the view whether the wheel was consumed.
    m_imageView->onScrollWheel = [this](QWheelEvent *event) { return handleZoomScroll(event); };
    m_imageView->shouldBeginPan = [this] { return canPanImage(); };
    m_imageView->onPan = [this](ClipboardPreviewImageView::PanPhase phase, QPointF translation) {
        handleImagePan(phase, translation);
    };
    m_imageView->cursorProvider
        = [this] { return canPanImage() ? Qt::OpenHandCursor : Qt::ArrowCursor; };
    m_imageView->onViewportResized = [this] { imageViewportResized(); };
    m_imageView->onVisibleAreaChanged = [this] { updateImageDetail(); };
    // A dropped detail reaches the view as an empty rect and an empty image.
    m_detailLoader.onDetailChanged = [this] {
        const std::optional<PreviewImageDetailLoader::Detail> &detail = m_detailLoader.detail();
        m_imageView->setDetail(detail ? detail->imageRect : QRect(),
                               detail ? detail->pixels : QImage());
    };
    m_imageView->overlay()->onCopyRequested
        = [this](const QString &text) { writeCopiedText(text); };
    updateOCRButtonState();
    updateZoomControls();
}

PreviewImagePane::~PreviewImagePane()
{
    // This cancels a scheduled prewarm and a running analysis. The recognition request of the
    // panel is cancelled separately, since resetImageAnalysisState() leaves it alone.
    resetImageAnalysisState();
    if (m_fallbackRequest)
        m_recognition.cancel(*m_fallbackRequest);
}

void PreviewImagePane::setActive(bool active)
{
    m_active = active;
    // Hiding the buttons and the overlay keeps an inactive pane from taking clicks or text
    // selection.
    for (QWidget *widget :
         {static_cast<QWidget *>(m_ocrButton), static_cast<QWidget *>(m_interactionModeButton),
          static_cast<QWidget *>(m_zoomOutButton), static_cast<QWidget *>(m_zoomResetButton),
          static_cast<QWidget *>(m_zoomInButton), static_cast<QWidget *>(m_imageView->overlay())})
        widget->setVisible(active);
    if (!active)
        m_ocrPanel->setOCRContainerVisible(false, true);
    updateControls();
}

void PreviewImagePane::updateControls()
{
    updateOCRButtonState();
    updateInteractionModeButton();
    updateZoomControls();
}

void PreviewImagePane::show(const QUuid &itemID, const PreviewImageLoader::Source &source,
                            QSize size)
{
    cancelImageLoad();
    // The screen size in device pixels, so a 1280 × 800 screen at ratio 2 counts as 2560 × 1600.
    const QSize screen = m_imageView->screen()->size() * m_imageView->screen()->devicePixelRatio();
    const QSize decoded = PreviewImageLoader::displaySize(size, screen);
    m_recognition.setSource(source, size, decoded);
    // The base scale is the smaller ratio of decoded to full size. For example, 8000 × 6000
    // decoded at 2560 × 1920 gives 0.32, so detail decodes start past that.
    m_detailLoader.setImage(
        source, size,
        std::min(qreal(decoded.width()) / size.width(), qreal(decoded.height()) / size.height()));
    // An earlier load was cancelled above, so only this image's completion can set the view's
    // pixels.
    m_imageLoad = m_loader->load(source, decoded, [this](std::optional<QImage> image) {
        m_imageLoad.reset();
        if (!image) {
            // The header promised an image that the rest of the file does not hold.
            if (onImageUnavailable)
                onImageUnavailable();
            return;
        }
        m_imageView->setPixels(*image);
        m_recognition.setDisplayImage(*image);
    });
    // The view gets only the size now, with empty pixels, and the decode fills them in when it
    // arrives.
    showImage(itemID, size, {});
}

void PreviewImagePane::show(const QUuid &itemID, const QImage &image)
{
    cancelImageLoad();
    // Recognition works from the pixels given, and the detail loader is cleared because they are
    // already at full resolution.
    m_recognition.setImage(image);
    m_detailLoader.clear();
    showImage(itemID, image.size(), image);
}

void PreviewImagePane::showImage(const QUuid &itemID, QSize size, const QImage &pixels)
{
    // Each new image starts in text selection mode.
    m_imageInteractionMode = InteractionMode::textSelection;
    m_currentPreviewItemID = itemID;
    m_imageSize = size;
    // Analysis state is reset before the cached analysis is applied, so the cache lookup uses the
    // new item ID. A prewarm is scheduled only when the cache had nothing.
    resetImageAnalysisState();
    m_imageView->setImage(size, pixels);
    applyImageInteractionModeToOverlay();
    // Zero tells the fit below to record this image's initial magnification afresh.
    m_initialImageMagnification = 0;
    resetOCRState();
    applyCachedImageAnalysis();
    if (!m_imageAnalysis)
        scheduleImageAnalysisPrewarm();
    refitImageToViewport(true);
    // The search is reset last, so the counter it reports reflects the cleared analysis.
    resetSearch();
}

void PreviewImagePane::cancelImageLoad()
{
    // This also drops the completion, so a late decode of an earlier image never reaches the view.
    if (m_imageLoad)
        m_loader->cancel(*m_imageLoad);
    m_imageLoad.reset();
}

void PreviewImagePane::clear()
{
    m_ocrPanel->resetOCRCopyFeedback();
    cancelImageLoad();
    resetSearch();
    resetImageAnalysisState();
    resetOCRState();
    m_recognition.clear();
    m_detailLoader.clear();
    m_currentPreviewItemID.reset();
    m_imageSize = {};
    m_imageView->setImage({});
    // The fit of 1 and the zero initial magnification match the state before any image was shown.
    m_imageFitMagnification = 1;
    m_initialImageMagnification = 0;
    m_lastImageViewportSize = {};
}

// Search.

void PreviewImagePane::updateSearch(const QString &query)
{
    // The query is kept even when it cannot run, so an analysis arriving later searches it.
    m_matches.query = query;
    const bool searchable = !query.isEmpty() && m_recognizer.isSupported();
    if (searchable && m_imageAnalysis) {
        searchAnalysisText(query);
        return;
    }
    // Without an analysis to search, every match from the previous query is cleared, so nothing
    // stale stays highlighted.
    m_imageHighlightedRanges.clear();
    m_matches.stored = 0;
    m_imageView->overlay()->setSelectedRange(std::nullopt);
    m_matches.total = 0;
    m_matches.current.reset();
    // The search runs when the analysis arrives; the counter waits for it meanwhile.
    if (searchable)
        startImageAnalysis(true, TextRecognizer::Priority::UserInitiated);
    reportMatchState();
}

void PreviewImagePane::searchAnalysisText(const QString &query)
{
    // While inactive, nothing is searched or reported; showing the image again restarts the
    // search.
    if (!m_active)
        return;
    ImageLiveTextOverlay *overlay = m_imageView->overlay();
    if (query.isEmpty() || !m_imageAnalysis) {
        m_imageHighlightedRanges.clear();
        overlay->setSelectedRange(std::nullopt);
        m_matches.total = 0;
        m_matches.current.reset();
    } else {
        // The overlay's text is preferred, so match ranges index the same text the overlay selects
        // in; the transcript is used when the overlay has none.
        const QString text
            = overlay->text().isEmpty() ? m_imageAnalysis->transcript() : overlay->text();
        // total counts every match, while ranges stop at the cap.
        const TextMatchFinder::Matches matches = TextMatchFinder::findCappedMatches(
            text, query, PreviewTextSearch::maxHighlightedMatches);
        m_imageHighlightedRanges.clear();
        // Ranges that split a surrogate pair are dropped, so the stored count can fall below
        // total.
        for (const TextRange &range : matches.ranges) {
            if (fallsOnCharacters(text, range))
                m_imageHighlightedRanges.append(range);
        }
        m_matches.total = matches.total;
        if (!m_imageHighlightedRanges.isEmpty()) {
            // The current match keeps its place while the query changes, within the matches.
            const qsizetype last = m_imageHighlightedRanges.size() - 1;
            // For example, if match 5 was current and the new query finds 3 ranges, match 2
            // becomes current.
            m_matches.current
                = std::min(last, std::max<qsizetype>(0, m_matches.current.value_or(0)));
            overlay->setSelectedRange(m_imageHighlightedRanges.at(*m_matches.current));
        } else {
            m_matches.current.reset();
            overlay->setSelectedRange(std::nullopt);
        }
    }
    m_matches.stored = m_imageHighlightedRanges.size();
    reportMatchState();
}

void PreviewImagePane::selectMatch(qsizetype index)
{
    // index must lie within the highlighted ranges, because at() does not check it.
    m_matches.current = index;
    m_imageView->overlay()->setSelectedRange(m_imageHighlightedRanges.at(index));
}

bool PreviewImagePane::jumpToMatch(int offset)
{
    // When steppedIndex() gives no index, nothing changes and false is returned to the caller.
    const std::optional<qsizetype> index = m_matches.steppedIndex(offset);
    if (!index)
        return false;
    selectMatch(*index);
    reportMatchState();
    return true;
}

void PreviewImagePane::resetSearch()
{
    m_matches = {};
    // A search analysis that is still running stays reported as pending after the reset.
    m_matches.pending = m_isAnalyzingImageSearch;
    m_imageHighlightedRanges.clear();
    m_imageView->overlay()->setSelectedRange(std::nullopt);
    reportMatchState();
}

void PreviewImagePane::reportMatchState()
{
    // pending is refreshed on every report, so callers read it in step with the counts.
    m_matches.pending = m_isAnalyzingImageSearch;
    if (onMatchStateChanged)
        onMatchStateChanged();
}

// Image geometry, zoom and pan.

void PreviewImagePane::refitImageToViewport(bool resetToFit)
{
    if (!m_active)
        return;
    // The layout is activated first, so the view's sizes are current before the fit is computed.
    if (QLayout *viewLayout = m_host->layout())
        viewLayout->activate();
    updateImageZoomLimits(resetToFit);
    const QSizeF visible = m_imageView->fittingSize();
    // The first fit on screen is where the reset button goes back to; a fit asked for again
    // (the show's second, once the panel has settled and the scroll bars of the image before
    // its fit have gone) moves it there.
    if ((m_initialImageMagnification <= 0 || resetToFit) && m_host->isVisible()
        && visible.width() > 1 && visible.height() > 1)
        m_initialImageMagnification = m_imageView->magnification();
    // The size is recorded so that imageViewportResized() ignores the resize this fit itself
    // causes.
    m_lastImageViewportSize = visible;
    updateZoomControls();
}

void PreviewImagePane::updateImageZoomLimits(bool resetToFit)
{
    const QSizeF canvas = m_imageView->imageCanvasSize();
    const QSizeF visible = m_imageView->fittingSize();
    // Nothing is set until both the canvas and the view have real sizes, since a fit from a
    // 1-pixel view would be meaningless.
    if (!m_active || canvas.width() <= 1 || canvas.height() <= 1 || visible.width() <= 1
        || visible.height() <= 1)
        return;
    const qreal fit = m_imageView->fitMagnification();
    m_imageFitMagnification = fit;
    // For example, a fit of 0.4 gives limits max(0.1, 0.05) = 0.1 and max(4, 6) = 6; a fit of 2
    // gives 0.5 and 20.
    const qreal minimum = std::max(fit * 0.25, minimumMagnification);
    const qreal maximum = std::max(fit * 10, minimumMaxMagnification);
    m_imageView->setMagnificationLimits(minimum, maximum);
    const qreal current = m_imageView->magnification();
    const qreal target = resetToFit ? fit : std::clamp(current, minimum, maximum);
    // The canvas is sized for the target before the magnification is applied.
    m_imageView->updateImageCanvas(target);
    // A magnification already at its clamped target only refreshes the buttons.
    if (!resetToFit && std::abs(current - target) <= 0.001) {
        updateZoomControls();
        return;
    }
    setImageMagnification(target);
}

void PreviewImagePane::imageViewportResized()
{
    if (!m_active)
        return;
    // Scroll bars coming or going with the magnification change nothing here, or a step away
    // from fit would be taken back at once.
    const QSizeF visible = m_imageView->fittingSize();
    // A collapsed view gives no usable fit.
    if (visible.width() <= 1 || visible.height() <= 1)
        return;
    // Changes of half a pixel or less count as the same size.
    if (std::abs(visible.width() - m_lastImageViewportSize.width()) <= 0.5
        && std::abs(visible.height() - m_lastImageViewportSize.height()) <= 0.5)
        return;
    // An image at fit stays fitted; a zoomed one keeps its magnification within the new limits.
    updateImageZoomLimits(std::abs(m_imageView->magnification() - m_imageFitMagnification) <= 0.02);
    // For example, with a fit of 0.5, a magnification of 0.51 counts as fitted and refits to the
    // new size.
    m_lastImageViewportSize = visible;
}

void PreviewImagePane::updateImageDetail()
{
    // The scale is in device pixels. For example, magnification 0.5 on a ratio-2 display needs one
    // image pixel per device pixel.
    if (m_active && hasImage())
        m_detailLoader.showArea(m_imageView->visibleImageRect(),
                                m_imageView->magnification() * m_imageView->devicePixelRatioF());
}

void PreviewImagePane::setImageMagnification(qreal magnification, std::optional<QPointF> anchor)
{
    if (!m_active)
        return;
    // The magnification is clamped to the view's limits; without an anchor, it zooms about the
    // canvas centre.
    const qreal clamped = std::min(std::max(magnification, m_imageView->minMagnification()),
                                   m_imageView->maxMagnification());
    const QSizeF canvas = m_imageView->canvasSize();
    m_imageView->setMagnification(
        clamped, anchor.value_or(QPointF(canvas.width() / 2, canvas.height() / 2)));
    updateZoomControls();
}

void PreviewImagePane::updateZoomControls()
{
    if (!m_active) {
        for (PreviewNavButton *button : {m_zoomOutButton, m_zoomResetButton, m_zoomInButton})
            button->setEnabled(false);
    } else {
        // Each comparison allows 0.001, so rounding in repeated steps does not leave a button
        // enabled at a limit.
        const qreal m = m_imageView->magnification();
        const qreal minimum = m_imageView->minMagnification();
        const qreal maximum = m_imageView->maxMagnification();
        // The reset target is the first fit on screen, or the current fit when none has been
        // recorded, within the limits.
        const qreal reset = std::clamp(m_initialImageMagnification > 0 ? m_initialImageMagnification
                                                                       : m_imageFitMagnification,
                                       minimum, maximum);
        m_zoomOutButton->setEnabled(minimum + 0.001 < m);
        m_zoomInButton->setEnabled(m < maximum - 0.001);
        m_zoomResetButton->setEnabled(std::abs(m - reset) > 0.001);
    }
    // Any magnification change can end the need to pan, so panning is checked again here.
    stopPanningIfNotAllowed();
}

void PreviewImagePane::stopPanningIfNotAllowed()
{
    const bool allowed = canPanImage();
    m_imageView->setPanEnabled(allowed);
    if (!allowed)
        m_panCursor.reset();
    m_imageView->updateCursor();
}

bool PreviewImagePane::isZoomScrollEvent(const QWheelEvent *event)
{
    const Qt::KeyboardModifiers modifiers = event->modifiers();
    // Alt never zooms; Ctrl or Meta always does.
    if (modifiers & Qt::AltModifier)
        return false;
    if (modifiers & (Qt::ControlModifier | Qt::MetaModifier))
        return true;
    const auto magnitude = [](int pixels, int eighths) {
        // Pixel deltas are preferred; angle deltas come in eighths of a degree, 120 per wheel
        // notch.
        return std::abs(pixels) > 0 ? qreal(std::abs(pixels)) : std::abs(eighths) / 120.0;
    };
    const qreal dy = magnitude(event->pixelDelta().y(), event->angleDelta().y());
    const qreal dx = magnitude(event->pixelDelta().x(), event->angleDelta().x());
    // A plain vertical wheel zooms. For example, dx 10 and dy 10 zoom (8 ≤ 10), while dx 20 and dy
    // 10 scroll (16 > 10).
    if (dy <= 0.001)
        return false;
    // The vertical part has to dominate: a mainly sideways swipe scrolls.
    return dx * 0.8 <= dy;
}

bool PreviewImagePane::handleZoomScroll(QWheelEvent *event)
{
    if (!m_active || !hasImage() || !isZoomScrollEvent(event))
        return false;
    const bool precise = !event->pixelDelta().isNull();
    // For example, one wheel notch of 120 gives a delta of 1, so ×1.12, and a trackpad pixel delta
    // of 8 gives 8 × 0.125 = 1, the same step. Negative deltas zoom out.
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
    // The point under the pointer stays in place while zooming.
    const QPointF pointer = m_imageView->viewport()->mapFromGlobal(event->globalPosition());
    setImageMagnification(target, m_imageView->mapToCanvas(pointer));
    return true;
}

void PreviewImagePane::zoomInImage()
{
    // For example, 1.0 goes to 1.2 and then 1.44, clamped by setImageMagnification().
    if (m_active)
        setImageMagnification(m_imageView->magnification() * buttonZoomStep);
}

void PreviewImagePane::zoomOutImage()
{
    if (m_active)
        setImageMagnification(m_imageView->magnification() / buttonZoomStep);
}

void PreviewImagePane::resetImageZoom()
{
    if (!m_active)
        return;
    setImageMagnification(std::clamp(
        m_initialImageMagnification > 0 ? m_initialImageMagnification : m_imageFitMagnification,
        m_imageView->minMagnification(), m_imageView->maxMagnification()));
}

bool PreviewImagePane::canPanImage() const
{
    // Panning happens only in pan mode, above the fit by more than 0.01, and when the canvas
    // exceeds the visible part by more than a pixel in some direction.
    if (!m_active || m_imageInteractionMode != InteractionMode::pan || !hasImage()
        || m_imageView->magnification() <= m_imageFitMagnification + 0.01)
        return false;
    const QSizeF canvas = m_imageView->canvasSize();
    const QSizeF visible = m_imageView->visibleCanvasRect().size();
    return canvas.width() - visible.width() > 1 || canvas.height() - visible.height() > 1;
}

void PreviewImagePane::handleImagePan(ClipboardPreviewImageView::PanPhase phase,
                                      QPointF translation)
{
    if (!m_active)
        return;
    switch (phase) {
    case ClipboardPreviewImageView::PanPhase::began:
        if (canPanImage()) {
            // The start origin is kept, because each change gives the total translation since the
            // start.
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

void PreviewImagePane::toggleImageInteractionMode()
{
    if (!m_active)
        return;
    // A mode change can allow or forbid panning at once, so the overlay, the button and the pan
    // state are all updated.
    m_imageInteractionMode = m_imageInteractionMode == InteractionMode::textSelection
        ? InteractionMode::pan
        : InteractionMode::textSelection;
    applyImageInteractionModeToOverlay();
    updateInteractionModeButton();
    stopPanningIfNotAllowed();
}

void PreviewImagePane::updateInteractionModeButton()
{
    // The button stays disabled while inactive, and its icon is not updated then.
    m_interactionModeButton->setEnabled(m_active);
    if (!m_active)
        return;
    if (m_imageInteractionMode == InteractionMode::pan) {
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

void PreviewImagePane::applyImageInteractionModeToOverlay()
{
    // Text can be selected only in text mode and once an analysis exists.
    m_imageView->overlay()->setSelectionEnabled(
        m_imageInteractionMode == InteractionMode::textSelection && m_imageAnalysis.has_value());
}

void PreviewImagePane::applyCachedImageAnalysis()
{
    // An existing analysis is kept, and without an item there is no cache key.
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

void PreviewImagePane::scheduleImageAnalysisPrewarm()
{
    if (m_pendingImageAnalysisWorkItem)
        m_scheduler.cancel(*m_pendingImageAnalysisWorkItem);
    m_pendingImageAnalysisWorkItem.reset();
    // A pending prewarm is cancelled even when none is scheduled again.
    if (!m_active || m_imageAnalysis || !m_recognizer.isSupported())
        return;
    // The generation and item are captured, so the delayed prewarm does nothing once the image has
    // changed.
    m_pendingImageAnalysisWorkItem = m_scheduler.schedule(
        imageAnalysisPrewarmDelay,
        [this, generation = m_imageAnalysisGeneration, itemID = m_currentPreviewItemID] {
            m_pendingImageAnalysisWorkItem.reset();
            performImageAnalysisPrewarm(generation, itemID);
        });
}

void PreviewImagePane::performImageAnalysisPrewarm(qint64 generation,
                                                   const std::optional<QUuid> &itemID)
{
    // A prewarm runs at low priority; a search or a button press asks with user priority.
    if (m_active && generation == m_imageAnalysisGeneration && itemID == m_currentPreviewItemID)
        startImageAnalysis(false, TextRecognizer::Priority::Utility);
}

void PreviewImagePane::startImageAnalysis(bool forSearch, TextRecognizer::Priority priority)
{
    if (m_pendingImageAnalysisWorkItem)
        m_scheduler.cancel(*m_pendingImageAnalysisWorkItem);
    m_pendingImageAnalysisWorkItem.reset();
    if (!m_active)
        return;
    // The cache is tried first, then a running analysis, and only then a new one.
    if (!m_imageAnalysis)
        applyCachedImageAnalysis();
    if (m_imageAnalysis) {
        if (forSearch)
            searchAnalysisText(m_matches.query);
        return;
    }
    if (m_imageAnalysisTask) {
        // The running analysis serves this request too.
        if (forSearch) {
            m_isAnalyzingImageSearch = true;
            reportMatchState();
        }
        return;
    }
    if (!hasImage() || !m_recognizer.isSupported())
        return;
    // Raising the generation makes the result of any earlier analysis stale.
    const qint64 generation = ++m_imageAnalysisGeneration;
    const std::optional<QUuid> itemID = m_currentPreviewItemID;
    if (forSearch) {
        m_isAnalyzingImageSearch = true;
        reportMatchState();
    }
    // The QPointer drops a result that arrives after the pane is gone.
    m_imageAnalysisTask = m_recognition.recognize(
        itemID ? uuidText(*itemID) : QString(), priority,
        [self = QPointer<PreviewImagePane>(this), generation,
         itemID](const TextRecognizer::Result &result) {
            if (self)
                self->handleImageAnalysisResult(generation, itemID, result);
        });
}

void PreviewImagePane::handleImageAnalysisResult(qint64 generation,
                                                 const std::optional<QUuid> &itemID,
                                                 const TextRecognizer::Result &result)
{
    // A stale result leaves the task handle alone, because it belongs to a newer analysis.
    if (!m_active || generation != m_imageAnalysisGeneration || itemID != m_currentPreviewItemID)
        return;
    m_imageAnalysisTask.reset();
    m_isAnalyzingImageSearch = false;
    // A failed analysis is not kept, so the next request tries again.
    if (result.outcome == TextRecognizer::Outcome::Recognized) {
        m_imageAnalysis = result.text;
        // Only recognised text goes into the shared cache, under the item's UUID text.
        if (m_currentPreviewItemID)
            ImageAnalysisCache::shared().insert(uuidText(*m_currentPreviewItemID), result.text);
    } else {
        m_imageAnalysis.reset();
    }
    m_imageView->overlay()->setAnalysis(m_imageAnalysis);
    applyImageInteractionModeToOverlay();
    // An analysis that arrives searches the stored query; with no query, only the pending flag
    // changes.
    if (!m_matches.query.isEmpty())
        searchAnalysisText(m_matches.query);
    else
        reportMatchState();
    // A recognition run waiting on this analysis is settled last, after the overlay has its text.
    handleAnalysisDeliveredForOCR();
}

void PreviewImagePane::resetImageAnalysisState()
{
    m_panCursor.reset();
    // Raising the generation drops a result still on its way, even after the cancellation below.
    ++m_imageAnalysisGeneration;
    if (m_pendingImageAnalysisWorkItem)
        m_scheduler.cancel(*m_pendingImageAnalysisWorkItem);
    m_pendingImageAnalysisWorkItem.reset();
    if (m_imageAnalysisTask)
        m_recognition.cancel(*m_imageAnalysisTask);
    m_imageAnalysisTask.reset();
    m_isAnalyzingImageSearch = false;
    m_imageAnalysis.reset();
    m_imageHighlightedRanges.clear();
    m_matches.stored = 0;
    m_imageView->overlay()->setAnalysis(std::nullopt);
    applyImageInteractionModeToOverlay();
}

QString PreviewImagePane::overlayText() const
{
    // The overlay is empty until an analysis with text is applied.
    return m_imageView->overlay()->text().trimmed();
}

void PreviewImagePane::writeCopiedText(const QString &text)
{
    // Announced first, so that capture does not take Larkspool's own copy for a new entry.
    NotificationCenter::defaultCenter().post(QStringLiteral("brinwickInternalCopyWillWrite"));
    m_pasteboard.clearContents();
    PasteboardContent content;
    content.setString(text);
    m_pasteboard.write(content);
}

// Text recognition panel.

void PreviewImagePane::startOCR()
{
    // An inactive pane, or one without an image or item, only beeps.
    if (!m_active || !hasImage() || !m_currentPreviewItemID) {
        m_beeper.beep();
        return;
    }
    // While the panel is shown, the button hides it instead.
    if (m_ocrPanel->isOCRContainerVisible()) {
        m_ocrPanel->setOCRContainerVisible(false, true);
        updateOCRButtonState();
        return;
    }
    // While a run is in progress, further presses are ignored.
    if (m_isRecognizingImageText)
        return;
    const QUuid id = *m_currentPreviewItemID;
    const QString item = uuidText(id);
    // A cached result, including an empty one, applies only to the item it came from.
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
        // An analysis whose overlay has no text falls through to a new run.
        if (!overlay.isEmpty()) {
            m_ocrPanel->setOCRContainerVisible(true, true);
            showOCRResult(overlay);
            updateOCRButtonState();
            return;
        }
    }
    // The generation lets the recognition callback of an earlier run be recognised as stale.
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
    // Both the analysis and the panel's own recognition are started, and the first to give text
    // settles the run.
    if (!m_imageAnalysis)
        startImageAnalysis(false, TextRecognizer::Priority::UserInitiated);
    // The fallback recognition asks under the same key as the analysis, so while both run they
    // share one recognition.
    if (m_fallbackRequest)
        m_recognition.cancel(*m_fallbackRequest);
    m_fallbackRequest = m_recognition.recognize(
        item, TextRecognizer::Priority::UserInitiated,
        [self = QPointer<PreviewImagePane>(this), id,
         generation](const TextRecognizer::Result &result) {
            if (!self)
                return;
            VisionOCRResult vision;
            // A failure without an error message gets a general one. Recognised text with no
            // non-blank line leaves vision as default-constructed.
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

void PreviewImagePane::handleVisionFallbackResult(const VisionOCRResult &result,
                                                  const QUuid &itemID, qint64 generation)
{
    // A stale result also leaves the request handle alone, because it belongs to a newer run.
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
    // Overlay text from an analysis takes precedence over the recognition's own result.
    if (!overlay.isEmpty()) {
        m_isRecognizingImageText = false;
        m_isWaitingForAnalysisOCR = false;
        updateOCRButtonState();
        showOCRResult(overlay);
        return;
    }
    const bool analysisRunning = m_imageAnalysisTask.has_value();
    // A failure or empty result waits while the analysis runs, since the analysis may still find
    // text.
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

void PreviewImagePane::handleAnalysisDeliveredForOCR()
{
    // Only a run that asked for the analysis is settled here.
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
    // Overlay text ends the run as a result and caches it for the item.
    if (!overlay.isEmpty()) {
        m_isRecognizingImageText = false;
        updateOCRButtonState();
        showOCRResult(overlay);
    } else if (m_isRecognizingImageText && !m_imageAnalysis) {
        // The analysis failed: a failure is never kept as "no text", so the next press tries
        // again. The panel's own recognition, while it runs, still decides this run.
        if (m_fallbackRequest)
            return;
        m_isRecognizingImageText = false;
        updateOCRButtonState();
        showOCRMessage(QStringLiteral("preview.ocr.failed"),
                       QStringLiteral("Text recognition failed"),
                       PreviewOCRPanel::OCRTextStyle::error);
    } else if (m_isRecognizingImageText) {
        // The analysis succeeded without overlay text. The run ends as "no text" for this item,
        // unless a result was already cached.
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

void PreviewImagePane::showOCRResult(const QString &text)
{
    // Each shown result is cached for the current item, so the next press shows it without a new
    // run.
    m_cachedOCRItemID = m_currentPreviewItemID;
    m_cachedOCRText = text;
    m_ocrPanel->showOCRText(text, PreviewOCRPanel::OCRTextStyle::result);
}

void PreviewImagePane::showOCRMessage(const QString &key, const QString &fallback,
                                      PreviewOCRPanel::OCRTextStyle style)
{
    m_ocrPanel->showOCRText(localized(key, fallback), style);
}

void PreviewImagePane::updateOCRButtonState()
{
    const bool shown = m_ocrPanel->isOCRContainerVisible();
    // While a run is in progress, the button stays enabled only while the panel is shown, so it
    // can be hidden.
    m_ocrButton->setEnabled(m_active && !!hasImage() && (!m_isRecognizingImageText || shown));
    m_ocrButton->setToolTip(
        shown ? localized(QStringLiteral("preview.ocr.hide.tooltip"), QStringLiteral("Hide OCR"))
              : localized(QStringLiteral("preview.ocr.tooltip"), QStringLiteral("Recognize Text")));
}

void PreviewImagePane::resetOCRState()
{
    // Raising the generation makes an earlier run's callbacks stale.
    ++m_ocrGeneration;
    if (m_fallbackRequest)
        m_recognition.cancel(*m_fallbackRequest);
    m_fallbackRequest.reset();
    m_isRecognizingImageText = false;
    m_isWaitingForAnalysisOCR = false;
    m_cachedOCRItemID.reset();
    m_cachedOCRText.reset();
    m_ocrPanel->showOCRText({}, PreviewOCRPanel::OCRTextStyle::result);
    m_ocrPanel->setOCRContainerVisible(false, false);
    updateOCRButtonState();
}

void PreviewImagePane::copyOCRText()
{
    const QString text = m_ocrPanel->text().trimmed();
    // This only beeps when the panel holds no copyable text, such as a placeholder or an error.
    if (!m_ocrPanel->isOCRTextCopyable() || text.isEmpty()) {
        m_beeper.beep();
        return;
    }
    writeCopiedText(text);
    m_ocrPanel->showOCRCopySuccess();
}
