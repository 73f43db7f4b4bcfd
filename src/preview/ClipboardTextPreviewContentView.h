#pragma once

#include "model/ClipboardItem.h"
#include "platform/core/Expected.h"
#include "platform/core/Scheduler.h"
#include "platform/text/TextRecognizer.h"
#include "preview/ClipboardPreviewImageView.h"
#include "preview/PreviewOCRPanel.h"
#include "preview/PreviewTextSearch.h"
#include "preview/ScopedOverrideCursor.h"

#include <QImage>
#include <QPointer>
#include <QUuid>
#include <QWidget>

#include <chrono>
#include <functional>
#include <optional>

class Beeper;
class ClipboardTextPreviewTextView;
class Pasteboard;
class PreviewNavButton;
class PreviewTextDocument;
class QLabel;
class QStackedWidget;
class QVariantAnimation;

// The whole user interface of the preview panel: a header with the title, the match counter
// and the icon buttons, the text or the image of one history entry, and a footer with the
// character count or image size and a hint. In a text or link preview the window's search field
// searches the text (matches highlighted, "k/N", stepping with wrap-around) and the text can
// be edited in place and saved back into the history. An image can be zoomed and panned, its text
// (found by the text recognizer) selected and copied on the image, searched, and listed in the
// recognition panel below it.
class ClipboardTextPreviewContentView : public QWidget
{
    Q_OBJECT

public:
    enum class PreviewMode
    {
        text,
        image
    };
    enum class ImageInteractionMode
    {
        textSelection,
        pan
    };
    // The entry as the history keeps it once saved, or why it was not saved.
    using SaveCompletion = std::function<void(Expected<ClipboardItem>)>;

    static constexpr std::chrono::milliseconds imageAnalysisPrewarmDelay {450};

    // Searches run through executor, or on a thread of their own without one. Text in images is
    // found by recognizer; copies go to pasteboard.
    ClipboardTextPreviewContentView(Scheduler &scheduler, Beeper &beeper,
                                    TextRecognizer &recognizer, Pasteboard &pasteboard,
                                    PreviewTextSearch::Executor searchExecutor = {},
                                    QWidget *parent = nullptr);
    ~ClipboardTextPreviewContentView() override;

    // Shows an entry's previewable text in text mode, or an image in image mode.
    void showText(const ClipboardItem &item, const QString &text);
    void showImage(const ClipboardItem &item, const QImage &image);
    // Empties the view once the panel is hidden; an unsaved edit is dropped.
    void resetPreviewState();
    // Gives the keyboard focus to the text or the image.
    void focusContent();

    // Searches the shown text for query, after a short pause unless immediate; an empty query
    // clears the matches at once.
    void updateSearch(const QString &query, bool immediate);
    // Moves the current match by offset (-1 or +1) with wrap-around; false without matches.
    bool jumpToMatch(int offset);

    bool canEditCurrentItem() const;
    bool hasUnsavedTextChanges() const;
    void beginTextEditing();
    void saveTextEditing();
    // Reverts the edit; false when there was none.
    bool cancelTextEditing();
    // The close button: refused with a hint while an edit holds unsaved changes.
    void closePreview();

    // Image zoom and pan.
    // Whether a wheel event over an image means zoom rather than scroll.
    static bool isZoomScrollEvent(const QWheelEvent *event);
    // Zooms the image about the pointer; true when the event was taken as a zoom.
    bool handleZoomScroll(QWheelEvent *event);
    void zoomInImage();
    void zoomOutImage();
    void resetImageZoom();
    void toggleImageInteractionMode();
    // Lays the view out and fits the image (or keeps its magnification, clamped).
    void refitImageToViewport(bool resetToFit);
    bool canPanImage() const;

    // Text recognition: the button shows, reuses or starts recognition, or hides the panel.
    void startOCR();
    void copyOCRText();

    ImageInteractionMode imageInteractionMode() const { return m_imageInteractionMode; }
    qreal imageFitMagnification() const { return m_imageFitMagnification; }
    bool isPanningImageByMouse() const { return m_panCursor.has_value(); }
    bool hasImageAnalysis() const { return m_imageAnalysis.has_value(); }
    bool isAnalyzingImageSearch() const { return m_isAnalyzingImageSearch; }
    bool isRecognizingImageText() const { return m_isRecognizingImageText; }
    bool isWaitingForAnalysisOCR() const { return m_isWaitingForAnalysisOCR; }
    const QList<TextRange> &imageHighlightedRanges() const { return m_imageHighlightedRanges; }
    PreviewOCRPanel *ocrPanel() const { return m_ocrPanel; }
    PreviewNavButton *ocrButton() const { return m_ocrButton; }
    PreviewNavButton *interactionModeButton() const { return m_interactionModeButton; }
    PreviewNavButton *zoomOutButton() const { return m_zoomOutButton; }
    PreviewNavButton *zoomResetButton() const { return m_zoomResetButton; }
    PreviewNavButton *zoomInButton() const { return m_zoomInButton; }

    PreviewMode previewMode() const { return m_previewMode; }
    bool isTextEditing() const { return m_isTextEditing; }
    bool isSaving() const { return m_isSaving; }
    std::optional<QUuid> currentPreviewItemID() const { return m_currentPreviewItemID; }
    // The text as the user sees and edits it.
    QString currentText() const;
    qsizetype totalMatchCount() const { return m_totalMatchCount; }
    const QList<TextRange> &highlightedRanges() const { return m_highlightedRanges; }

    ClipboardTextPreviewTextView *textView() const { return m_textView; }
    ClipboardPreviewImageView *imageView() const { return m_imageView; }
    QLabel *titleLabel() const { return m_titleLabel; }
    QLabel *matchCountLabel() const { return m_matchCountLabel; }
    QLabel *textCountLabel() const { return m_textCountLabel; }
    QLabel *hintLabel() const { return m_hintLabel; }
    PreviewNavButton *previousMatchButton() const { return m_previousMatchButton; }
    PreviewNavButton *nextMatchButton() const { return m_nextMatchButton; }
    PreviewNavButton *closeButton() const { return m_closeButton; }
    PreviewNavButton *editTextButton() const { return m_editTextButton; }
    PreviewNavButton *saveTextButton() const { return m_saveTextButton; }
    PreviewNavButton *cancelEditButton() const { return m_cancelEditButton; }

    // Set also on the text and image views, whose close keys call it.
    void setOnCloseRequested(std::function<void()> callback);
    // Saves the edited text of the entry with the id; the completion gets the entry as stored,
    // or why the history did not take the change.
    std::function<void(const QUuid &, const QString &, SaveCompletion)> onTextSaveRequested;
    std::function<void(bool)> onTextEditingStateChanged;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void setupUI();
    PreviewNavButton *makeButton(const QString &themeIconName, const QString &fallbackIcon,
                                 const QString &toolTip);
    void applyPreviewModeUI();
    void beginShowing(PreviewMode mode, const std::optional<ClipboardItem> &item, const QUuid &id);
    void loadText(const QString &text);
    void showCharacterCount(const QString &text);

    // Search.
    void applySearchResults(const PreviewTextSearch::Result &result);
    void performImageSearch(const QString &query);
    void applyHighlights(const QList<TextRange> &ranges);
    void selectMatch(qsizetype index);
    void clearTextHighlights();
    void resetSearchState();
    void updateMatchCountLabel();
    void setMatchNavigationEnabled(bool enabled);
    // The current match when it is one of the stored matches.
    std::optional<qsizetype> validMatchIndex() const;
    void rerunLastSearch();

    // Image geometry, zoom and pan.
    void updateImageZoomLimits(bool resetToFit);
    void imageViewportResized();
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

    // Editing.
    void leaveEditing();
    void handleTextSaveCompletion(const QUuid &id, quint64 showing,
                                  const Expected<ClipboardItem> &item, const QString &savedText);
    void showUnsavedEditsHint();
    // An orange note in the footer for a while.
    void showTransientHint(const QString &text, std::chrono::milliseconds duration);
    void updateTextEditingUI();

    Scheduler &m_scheduler;
    Beeper &m_beeper;
    TextRecognizer &m_recognizer;
    Pasteboard &m_pasteboard;

    QLabel *m_titleLabel = nullptr;
    QLabel *m_matchCountLabel = nullptr;
    PreviewNavButton *m_previousMatchButton = nullptr;
    PreviewNavButton *m_nextMatchButton = nullptr;
    QWidget *m_imageActionStackView = nullptr;
    PreviewNavButton *m_ocrButton = nullptr;
    PreviewNavButton *m_interactionModeButton = nullptr;
    PreviewNavButton *m_zoomOutButton = nullptr;
    PreviewNavButton *m_zoomResetButton = nullptr;
    PreviewNavButton *m_zoomInButton = nullptr;
    PreviewNavButton *m_closeButton = nullptr;
    QWidget *m_textActionStackView = nullptr;
    PreviewNavButton *m_editTextButton = nullptr;
    PreviewNavButton *m_saveTextButton = nullptr;
    PreviewNavButton *m_cancelEditButton = nullptr;
    QLabel *m_textCountLabel = nullptr;
    QLabel *m_hintLabel = nullptr;
    QVariantAnimation *m_hintFade = nullptr;
    QStackedWidget *m_contentStack = nullptr;
    ClipboardTextPreviewTextView *m_textView = nullptr;
    ClipboardPreviewImageView *m_imageView = nullptr;
    PreviewTextDocument *m_document = nullptr;
    PreviewTextSearch *m_search = nullptr;
    PreviewOCRPanel *m_ocrPanel = nullptr;

    PreviewMode m_previewMode = PreviewMode::text;
    std::optional<ClipboardItem> m_currentPreviewItem;
    std::optional<QUuid> m_currentPreviewItemID;
    // Counts the entries shown, so that a late answer can tell whether its showing is over.
    quint64 m_showing = 0;

    QList<TextRange> m_highlightedRanges;
    QString m_lastSearchQuery;
    bool m_lastSearchWasCapped = false;
    qsizetype m_totalMatchCount = 0;
    std::optional<qsizetype> m_currentMatchIndex;
    QList<TextRange> m_imageHighlightedRanges;
    bool m_isAnalyzingImageSearch = false;
    // False once an edit has begun: the stored matches may no longer describe the text.
    bool m_rangesDescribeText = true;

    bool m_isTextEditing = false;
    bool m_isSaving = false;
    QString m_originalTextContent;
    bool m_reportedEditingState = false;
    bool m_isShowingTransientHint = false;
    std::optional<quint64> m_pendingTransientHintReset;

    // The shown image.
    QImage m_currentPreviewImage;
    qreal m_imageFitMagnification = 1;
    // The magnification of the image's first fit, the target of the reset; 0 before it.
    qreal m_initialImageMagnification = 0;
    QSizeF m_lastImageViewportSize;
    ImageInteractionMode m_imageInteractionMode = ImageInteractionMode::textSelection;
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

    std::function<void()> m_onCloseRequested;
};
