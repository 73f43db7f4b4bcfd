#pragma once

#include "platform/core/Scheduler.h"
#include "platform/text/TextRecognizer.h"
#include "preview/ClipboardPreviewImageView.h"
#include "preview/PreviewImageDetailLoader.h"
#include "preview/PreviewImageLoader.h"
#include "preview/PreviewImageRecognizer.h"
#include "preview/PreviewMatchState.h"
#include "preview/PreviewOCRPanel.h"
#include "preview/ScopedOverrideCursor.h"
#include "preview/TextMatchFinder.h"

#include <QImage>
#include <QObject>
#include <QUuid>

#include <chrono>
#include <functional>
#include <optional>

class Beeper;
class Pasteboard;
class PreviewNavButton;
class QWheelEvent;
class QWidget;

// The image side of the preview: the image, zoomed about the pointer and panned, its pixels
// decoded again in detail when it is magnified past its screen-sized decode; its text,
// found by the text recognizer shortly after it is shown or when asked, selectable and
// copyable on the image and searched by the window's search field; and the recognition panel
// below it. Its widgets (the image view, the five image buttons in their row and the
// recognition panel) are children of the content view, which lays them out.
class PreviewImagePane : public QObject
{
    Q_OBJECT

public:
    enum class InteractionMode
    {
        textSelection,
        pan
    };

    static constexpr std::chrono::milliseconds imageAnalysisPrewarmDelay {450};

    PreviewImagePane(Scheduler &scheduler, Beeper &beeper, TextRecognizer &recognizer,
                     Pasteboard &pasteboard, QWidget *parent);
    ~PreviewImagePane() override;

    // Shows the image of the entry with the id, fitted, in text-selection mode: the image the
    // source holds, of the size (upright, in its own pixels), decoded off the main thread; or an
    // image decoded already.
    void show(const QUuid &itemID, const PreviewImageLoader::Source &source, QSize size);
    void show(const QUuid &itemID, const QImage &image);
    // Forgets the image, its analysis, its search and the recognition panel.
    void clear();
    // Image mode on or off: the image buttons and the overlay show in image mode only.
    void setActive(bool active);
    bool isActive() const { return m_active; }
    bool hasImage() const { return !m_imageSize.isEmpty(); }
    // The image is shown at its size while its pixels are still being decoded.
    bool isLoadingImage() const { return m_imageLoad.has_value(); }
    const PreviewImageDetailLoader &detailLoader() const { return m_detailLoader; }

    // Search in the image's recognised text.
    void updateSearch(const QString &query);
    bool jumpToMatch(int offset);
    void resetSearch();
    const PreviewMatchState &matchState() const { return m_matches; }
    const QList<TextRange> &highlightedRanges() const { return m_imageHighlightedRanges; }

    // Zoom and pan.
    static bool isZoomScrollEvent(const QWheelEvent *event);
    bool handleZoomScroll(QWheelEvent *event);
    void zoomInImage();
    void zoomOutImage();
    void resetImageZoom();
    void toggleImageInteractionMode();
    void refitImageToViewport(bool resetToFit);
    bool canPanImage() const;
    void updateControls();
    InteractionMode interactionMode() const { return m_imageInteractionMode; }
    qreal fitMagnification() const { return m_imageFitMagnification; }
    bool isPanningImageByMouse() const { return m_panCursor.has_value(); }

    // Text recognition.
    void startOCR();
    void copyOCRText();
    bool hasImageAnalysis() const { return m_imageAnalysis.has_value(); }
    bool isAnalyzingImageSearch() const { return m_isAnalyzingImageSearch; }
    bool isRecognizingImageText() const { return m_isRecognizingImageText; }
    bool isWaitingForAnalysisOCR() const { return m_isWaitingForAnalysisOCR; }

    ClipboardPreviewImageView *imageView() const { return m_imageView; }
    PreviewOCRPanel *ocrPanel() const { return m_ocrPanel; }
    QWidget *actionRow() const { return m_actionRow; }
    PreviewNavButton *ocrButton() const { return m_ocrButton; }
    PreviewNavButton *interactionModeButton() const { return m_interactionModeButton; }
    PreviewNavButton *zoomOutButton() const { return m_zoomOutButton; }
    PreviewNavButton *zoomResetButton() const { return m_zoomResetButton; }
    PreviewNavButton *zoomInButton() const { return m_zoomInButton; }

    std::function<void()> onMatchStateChanged;
    // The image could not be decoded after all.
    std::function<void()> onImageUnavailable;

private:
    void showImage(const QUuid &itemID, QSize size, const QImage &pixels);
    void cancelImageLoad();
    void reportMatchState();
    void selectMatch(qsizetype index);

    // Geometry, zoom and pan.
    void updateImageZoomLimits(bool resetToFit);
    void imageViewportResized();
    // Tells the detail loader what the image view shows now.
    void updateImageDetail();
    void setImageMagnification(qreal magnification, std::optional<QPointF> anchor = std::nullopt);
    void updateZoomControls();
    void updateInteractionModeButton();
    void handleImagePan(ClipboardPreviewImageView::PanPhase phase, QPointF translation);
    void stopPanningIfNotAllowed();

    // Image analysis and live text.
    void applyImageInteractionModeToOverlay();
    void applyCachedImageAnalysis();
    void scheduleImageAnalysisPrewarm();
    void performImageAnalysisPrewarm(qint64 generation, const std::optional<QUuid> &itemID);
    void startImageAnalysis(bool forSearch, TextRecognizer::Priority priority);
    void handleImageAnalysisResult(qint64 generation, const std::optional<QUuid> &itemID,
                                   const TextRecognizer::Result &result);
    void resetImageAnalysisState();
    void searchAnalysisText(const QString &query);
    // The overlay's text, trimmed.
    QString overlayText() const;
    // Announces Larkspool's own write, then puts text on the clipboard.
    void writeCopiedText(const QString &text);

    // Text recognition panel.
    struct VisionOCRResult
    {
        enum class Kind
        {
            text,
            failure,
            empty
        };
        Kind kind = Kind::empty;
        QString value;
    };
    void handleAnalysisDeliveredForOCR();
    void handleVisionFallbackResult(const VisionOCRResult &result, const QUuid &itemID,
                                    qint64 generation);
    void updateOCRButtonState();
    void resetOCRState();
    void showOCRResult(const QString &text);
    void showOCRMessage(const QString &key, const QString &fallback,
                        PreviewOCRPanel::OCRTextStyle style);

    Scheduler &m_scheduler;
    Beeper &m_beeper;
    TextRecognizer &m_recognizer;
    Pasteboard &m_pasteboard;
    QWidget *m_host;
    PreviewImageLoader *m_loader;
    PreviewImageRecognizer m_recognition;
    PreviewImageDetailLoader m_detailLoader;

    ClipboardPreviewImageView *m_imageView;
    PreviewOCRPanel *m_ocrPanel;
    PreviewNavButton *m_ocrButton;
    PreviewNavButton *m_interactionModeButton;
    PreviewNavButton *m_zoomOutButton;
    PreviewNavButton *m_zoomResetButton;
    PreviewNavButton *m_zoomInButton;
    QWidget *m_actionRow;

    bool m_active = false;
    std::optional<QUuid> m_currentPreviewItemID;
    QSize m_imageSize;
    std::optional<PreviewImageLoader::Ticket> m_imageLoad;

    PreviewMatchState m_matches;
    QList<TextRange> m_imageHighlightedRanges;
    bool m_isAnalyzingImageSearch = false;

    qreal m_imageFitMagnification = 1;
    // The magnification of the image's first fit, the target of the reset; 0 before it.
    qreal m_initialImageMagnification = 0;
    QSizeF m_lastImageViewportSize;
    InteractionMode m_imageInteractionMode = InteractionMode::textSelection;
    QPointF m_imagePanStartOrigin;
    // Held exactly while the image is dragged: the closed hand on the cursor stack.
    std::optional<ScopedOverrideCursor> m_panCursor;

    // Generations grow with every reset and request, so that a late answer for an earlier image
    // or run is dropped.
    qint64 m_imageAnalysisGeneration = 0;
    std::optional<Scheduler::TaskId> m_pendingImageAnalysisWorkItem;
    std::optional<TextRecognizer::RequestId> m_imageAnalysisTask;
    std::optional<RecognizedText> m_imageAnalysis;

    qint64 m_ocrGeneration = 0;
    std::optional<TextRecognizer::RequestId> m_fallbackRequest;
    bool m_isRecognizingImageText = false;
    bool m_isWaitingForAnalysisOCR = false;
    std::optional<QUuid> m_cachedOCRItemID;
    std::optional<QString> m_cachedOCRText;
};
