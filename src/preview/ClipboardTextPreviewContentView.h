#pragma once

#include "model/ClipboardItem.h"
#include "preview/PreviewImagePane.h"
#include "preview/PreviewTextPane.h"

#include <QImage>
#include <QUuid>
#include <QWidget>

#include <chrono>
#include <functional>
#include <optional>

class Beeper;
class ClipboardTextPreviewTextView;
class Pasteboard;
class PreviewNavButton;
class QLabel;
class QStackedWidget;
class QVariantAnimation;

// The whole user interface of the preview panel: a header with the title, the match counter
// and the icon buttons, the text or the image of one history entry, and a footer with the
// character count or image size and a hint. In a text or link preview the window's search field
// searches the text (matches highlighted, "k/N", stepping with wrap-around) and the text can
// be edited in place and saved back into the history. An image can be zoomed and panned, its text
// (found by the text recognizer) selected and copied on the image, searched, and listed in the
// recognition panel below it. The text side and the image side are classes of their own; this
// view lays out their widgets with the shared header and footer and switches between them.
class ClipboardTextPreviewContentView : public QWidget
{
    Q_OBJECT

public:
    enum class PreviewMode
    {
        text,
        image
    };
    using ImageInteractionMode = PreviewImagePane::InteractionMode;
    using SaveCompletion = PreviewTextPane::SaveCompletion;

    static constexpr std::chrono::milliseconds imageAnalysisPrewarmDelay
        = PreviewImagePane::imageAnalysisPrewarmDelay;

    // Searches run through executor, or on a thread of their own without one. Text in images is
    // found by recognizer; copies go to pasteboard. Whole texts the history keeps in its store
    // are read through wholeItem.
    ClipboardTextPreviewContentView(Scheduler &scheduler, Beeper &beeper,
                                    TextRecognizer &recognizer, Pasteboard &pasteboard,
                                    PreviewTextPane::WholeItem wholeItem,
                                    PreviewTextSearch::Executor searchExecutor = {},
                                    QWidget *parent = nullptr);
    ~ClipboardTextPreviewContentView() override;

    // Says in the hint line, for a while, that a change was not saved, and why; leaving the
    // editor (Esc) does not take it away, showing another entry or saving again does.
    void showSaveFailure(const QString &reason);

    // Shows an entry's previewable text in text mode (the text given, or the entry's own,
    // obtained off the main thread when it is long), or an image in image mode: an image
    // decoded already, or the image of the size (upright, in its own pixels) that the source
    // holds, shown at once and painted once decoded off the main thread. A text or an image that
    // turns out to have nothing to show beeps and asks to close the preview.
    void showText(const ClipboardItem &item, const QString &text);
    void showText(const ClipboardItem &item);
    void showImage(const ClipboardItem &item, const QImage &image);
    void showImage(const ClipboardItem &item, const PreviewImageLoader::Source &source, QSize size);
    // The panel is fading out: it shows what it shows until it is hidden, and the outcome of a
    // save on its way is no longer told here.
    void beginClosing() { m_textPane->endShowing(); }
    // Empties the view once the panel is hidden; an unsaved edit is dropped.
    void resetPreviewState();
    // Gives the keyboard focus to the text or the image.
    void focusContent();

    // Searches the shown text for query, after a short pause unless immediate; an empty query
    // clears the matches at once.
    void updateSearch(const QString &query, bool immediate);
    // Moves the current match by offset (-1 or +1) with wrap-around; false without matches.
    bool jumpToMatch(int offset);

    bool canEditCurrentItem() const { return m_textPane->canEditCurrentItem(); }
    bool hasUnsavedTextChanges() const { return m_textPane->hasUnsavedTextChanges(); }
    void beginTextEditing() { m_textPane->beginTextEditing(); }
    void saveTextEditing() { m_textPane->saveTextEditing(); }
    // Reverts the edit; false when there was none.
    bool cancelTextEditing() { return m_textPane->cancelTextEditing(); }
    // The close button: refused with a hint while an edit holds unsaved changes.
    void closePreview();

    // Image zoom and pan.
    // Whether a wheel event over an image means zoom rather than scroll.
    static bool isZoomScrollEvent(const QWheelEvent *event)
    {
        return PreviewImagePane::isZoomScrollEvent(event);
    }
    // Zooms the image about the pointer; true when the event was taken as a zoom.
    bool handleZoomScroll(QWheelEvent *event) { return m_imagePane->handleZoomScroll(event); }
    void zoomInImage() { m_imagePane->zoomInImage(); }
    void zoomOutImage() { m_imagePane->zoomOutImage(); }
    void resetImageZoom() { m_imagePane->resetImageZoom(); }
    void toggleImageInteractionMode() { m_imagePane->toggleImageInteractionMode(); }
    // Lays the view out and fits the image (or keeps its magnification, clamped).
    void refitImageToViewport(bool resetToFit) { m_imagePane->refitImageToViewport(resetToFit); }
    bool canPanImage() const { return m_imagePane->canPanImage(); }

    // Text recognition: the button shows, reuses or starts recognition, or hides the panel.
    void startOCR() { m_imagePane->startOCR(); }
    void copyOCRText() { m_imagePane->copyOCRText(); }

    ImageInteractionMode imageInteractionMode() const { return m_imagePane->interactionMode(); }
    qreal imageFitMagnification() const { return m_imagePane->fitMagnification(); }
    bool isPanningImageByMouse() const { return m_imagePane->isPanningImageByMouse(); }
    bool hasImageAnalysis() const { return m_imagePane->hasImageAnalysis(); }
    bool isAnalyzingImageSearch() const { return m_imagePane->isAnalyzingImageSearch(); }
    bool isRecognizingImageText() const { return m_imagePane->isRecognizingImageText(); }
    bool isWaitingForAnalysisOCR() const { return m_imagePane->isWaitingForAnalysisOCR(); }
    const QList<TextRange> &imageHighlightedRanges() const
    {
        return m_imagePane->highlightedRanges();
    }
    PreviewOCRPanel *ocrPanel() const { return m_imagePane->ocrPanel(); }
    PreviewNavButton *ocrButton() const { return m_imagePane->ocrButton(); }
    PreviewNavButton *interactionModeButton() const { return m_imagePane->interactionModeButton(); }
    PreviewNavButton *zoomOutButton() const { return m_imagePane->zoomOutButton(); }
    PreviewNavButton *zoomResetButton() const { return m_imagePane->zoomResetButton(); }
    PreviewNavButton *zoomInButton() const { return m_imagePane->zoomInButton(); }

    PreviewMode previewMode() const { return m_previewMode; }
    bool isTextEditing() const { return m_textPane->isTextEditing(); }
    bool isSaving() const { return m_textPane->isSaving(); }
    // A long text is still being laid into the text view.
    bool isLoadingText() const { return m_textPane->isLoading(); }
    // The image's pixels are still being decoded.
    bool isLoadingImage() const { return m_imagePane->isLoadingImage(); }
    // The pixels of a magnified image that its screen-sized decode lacks.
    const PreviewImageDetailLoader &imageDetailLoader() const
    {
        return m_imagePane->detailLoader();
    }
    std::optional<QUuid> currentPreviewItemID() const { return m_currentPreviewItemID; }
    // The text as the user sees and edits it.
    QString currentText() const { return m_textPane->currentText(); }
    qsizetype totalMatchCount() const { return activeMatchState().total; }
    const QList<TextRange> &highlightedRanges() const { return m_textPane->highlightedRanges(); }

    ClipboardTextPreviewTextView *textView() const { return m_textPane->textView(); }
    ClipboardPreviewImageView *imageView() const { return m_imagePane->imageView(); }
    QLabel *titleLabel() const { return m_titleLabel; }
    QLabel *matchCountLabel() const { return m_matchCountLabel; }
    QLabel *textCountLabel() const { return m_textCountLabel; }
    QLabel *hintLabel() const { return m_hintLabel; }
    PreviewNavButton *previousMatchButton() const { return m_previousMatchButton; }
    PreviewNavButton *nextMatchButton() const { return m_nextMatchButton; }
    PreviewNavButton *closeButton() const { return m_closeButton; }
    PreviewNavButton *editTextButton() const { return m_textPane->editTextButton(); }
    PreviewNavButton *saveTextButton() const { return m_textPane->saveTextButton(); }
    PreviewNavButton *cancelEditButton() const { return m_textPane->cancelEditButton(); }

    // Set also on the text and image views, whose close keys call it.
    void setOnCloseRequested(std::function<void()> callback);
    // Saves the edited text of the entry with the id; the completion gets the entry as stored,
    // or why the history did not take the change.
    PreviewTextPane::SaveRequest onTextSaveRequested;
    std::function<void(bool)> onTextEditingStateChanged;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void setupUI();
    void applyPreviewModeUI();
    void beginShowing(PreviewMode mode, const QUuid &id);
    void beginShowingText(const ClipboardItem &item);
    void beginShowingImage(const ClipboardItem &item, QSize size);
    void refuseShownEntry();
    const PreviewMatchState &activeMatchState() const;
    void updateMatchCountLabel();
    void setMatchNavigationEnabled(bool enabled);
    void showCharacterCount(std::optional<qsizetype> count);
    // The close button and the footer's hint follow the editing state, which is also reported.
    void updateEditingChrome();
    void showUnsavedEditsHint();
    // An orange note in the footer for a while; one about the edit (the default) goes when the
    // editing ends.
    void showTransientHint(const QString &text, std::chrono::milliseconds duration,
                           bool outlivesEditing = false);
    // Takes the note away; the footer shows its usual hint again at the next update.
    void dropTransientHint();

    Scheduler &m_scheduler;
    Beeper &m_beeper;

    QLabel *m_titleLabel = nullptr;
    QLabel *m_matchCountLabel = nullptr;
    PreviewNavButton *m_previousMatchButton = nullptr;
    PreviewNavButton *m_nextMatchButton = nullptr;
    PreviewNavButton *m_closeButton = nullptr;
    QLabel *m_textCountLabel = nullptr;
    QLabel *m_hintLabel = nullptr;
    QVariantAnimation *m_hintFade = nullptr;
    QStackedWidget *m_contentStack = nullptr;
    PreviewTextPane *m_textPane = nullptr;
    PreviewImagePane *m_imagePane = nullptr;

    PreviewMode m_previewMode = PreviewMode::text;
    std::optional<QUuid> m_currentPreviewItemID;

    bool m_reportedEditingState = false;
    bool m_isShowingTransientHint = false;
    bool m_transientHintOutlivesEditing = false;
    std::optional<quint64> m_pendingTransientHintReset;

    std::function<void()> m_onCloseRequested;
};
