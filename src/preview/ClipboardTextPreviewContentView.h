#pragma once

#include "model/ClipboardItem.h"
#include "preview/PreviewTextSearch.h"

#include <QImage>
#include <QPointer>
#include <QUuid>
#include <QWidget>

#include <functional>
#include <optional>

class Beeper;
class ClipboardPreviewImageView;
class ClipboardTextPreviewTextView;
class PreviewNavButton;
class PreviewTextDocument;
class QLabel;
class QStackedWidget;
class QVariantAnimation;
class Scheduler;

// The whole user interface of the preview panel: a header with the title, the match counter
// and the icon buttons, the text or the image of one history entry, and a footer with the
// character count or image size and a hint. In a text or link preview the window's search field
// searches the text (matches highlighted, "k/N", stepping with wrap-around) and the text can
// be edited in place and saved back into the history.
class ClipboardTextPreviewContentView : public QWidget
{
    Q_OBJECT

public:
    enum class PreviewMode
    {
        text,
        image
    };
    using SaveCompletion = std::function<void(std::optional<ClipboardItem>)>;

    // Searches run through executor, or on a thread of their own without one.
    ClipboardTextPreviewContentView(Scheduler &scheduler, Beeper &beeper,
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
    // or none when the history did not take the change.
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

    // Editing.
    void leaveEditing();
    void handleTextSaveCompletion(const QUuid &id, quint64 showing,
                                  const std::optional<ClipboardItem> &item);
    void showUnsavedEditsHint();
    void updateTextEditingUI();

    Scheduler &m_scheduler;
    Beeper &m_beeper;

    QLabel *m_titleLabel = nullptr;
    QLabel *m_matchCountLabel = nullptr;
    PreviewNavButton *m_previousMatchButton = nullptr;
    PreviewNavButton *m_nextMatchButton = nullptr;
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
    // False once an edit has begun: the stored matches may no longer describe the text.
    bool m_rangesDescribeText = true;

    bool m_isTextEditing = false;
    bool m_isSaving = false;
    QString m_originalTextContent;
    bool m_reportedEditingState = false;
    bool m_isShowingTransientHint = false;
    std::optional<quint64> m_pendingTransientHintReset;

    std::function<void()> m_onCloseRequested;
};
