#pragma once

#include "model/ClipboardItem.h"
#include "platform/core/Expected.h"
#include "preview/PreviewMatchState.h"
#include "preview/PreviewTextSearch.h"

#include <QFuture>
#include <QObject>
#include <QThreadPool>
#include <QUuid>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

class Beeper;
class ClipboardTextPreviewTextView;
class PreviewNavButton;
class PreviewTextDocument;
class Scheduler;
class QWidget;

// The text side of the preview: the text of a text or link entry in the text view, the search
// inside it with its highlights, and editing the text in place with the save back into the
// history. Its widgets (the text view and the three editing buttons in their row) are children
// of the content view, which lays them out; the header's counter, the footer and the close
// button stay the content view's, which it updates from this side's reports.
class PreviewTextPane : public QObject
{
    Q_OBJECT

public:
    // The entry as the history keeps it once saved, or why it was not saved.
    using SaveCompletion = std::function<void(Expected<ClipboardItem>)>;
    // Saves the edited text of the entry with the id: the text is on its way (a long one is
    // still being read back from the editor) and must be saved once there, whatever becomes of
    // the preview meanwhile. The completion gets the entry as stored, or why the history did not
    // take the change.
    using SaveRequest = std::function<void(const QUuid &, QFuture<QString>, SaveCompletion)>;
    // The entry with its whole content, read from the history, which may keep only the start of
    // a long text in memory. Safe on any thread.
    using WholeItem = std::function<Expected<ClipboardItem>(const ClipboardItem &)>;

    // Texts longer than this are obtained and laid into their document on another thread.
    static constexpr qsizetype synchronousLoadLength = 1'000'000;

    // The text the preview shows for an entry, and the same text in UTF-8 when the entry holds
    // it so (null otherwise).
    struct PreviewText
    {
        QString text;
        QByteArray utf8;
    };
    // The one place where the preview obtains an entry's text: none when it has none to show or
    // when the whole text cannot be read. A text the history keeps in its store is read whole
    // through wholeItem. Safe on any thread.
    static std::optional<PreviewText> previewText(const ClipboardItem &item,
                                                  const WholeItem &wholeItem);
    // Whether the entry has text to show. A long text is not made (or read) for the answer:
    // whether it is blank shows once it is obtained.
    static bool hasPreviewText(const ClipboardItem &item);

    PreviewTextPane(Scheduler &scheduler, Beeper &beeper,
                    PreviewTextSearch::Executor searchExecutor, WholeItem wholeItem,
                    QWidget *parent);
    ~PreviewTextPane() override;

    // Shows the entry's text, read-only, scrolled to the start, with no search: the text given,
    // or the entry's own, obtained here.
    void show(const ClipboardItem &item, const QString &text);
    void show(const ClipboardItem &item);
    // Empties the text view and forgets the entry, its search and an unsaved edit.
    void clear();
    // The preview is closing: what is on display stays until it is cleared, but the answer of a
    // save on its way no longer changes it (whoever asked for the save tells the outcome).
    void endShowing() { ++m_showing; }
    // The text as the user sees and edits it.
    QString currentText() const;
    // A long text is being laid into its document; the text view is empty meanwhile, and the
    // text can be searched and edited once it is there.
    bool isLoading() const { return m_isLoading; }

    // Search.
    void updateSearch(const QString &query, bool immediate);
    bool jumpToMatch(int offset);
    void resetSearch();
    const PreviewMatchState &matchState() const { return m_matches; }
    const QList<TextRange> &highlightedRanges() const { return m_highlightedRanges; }

    // Editing.
    bool canEditCurrentItem() const;
    bool hasUnsavedTextChanges() const;
    bool isTextEditing() const { return m_isTextEditing; }
    bool isSaving() const { return m_isSaving; }
    bool isShowingLink() const;
    void beginTextEditing();
    void saveTextEditing();
    bool cancelTextEditing();
    void updateTextEditingUI();

    ClipboardTextPreviewTextView *textView() const { return m_textView; }
    QWidget *actionRow() const { return m_actionRow; }
    PreviewNavButton *editTextButton() const { return m_editTextButton; }
    PreviewNavButton *saveTextButton() const { return m_saveTextButton; }
    PreviewNavButton *cancelEditButton() const { return m_cancelEditButton; }

    // The match state changed.
    std::function<void()> onMatchStateChanged;
    // The character count of the shown text; none while a long text is still being counted.
    std::function<void(std::optional<qsizetype>)> onCharacterCountChanged;
    // A long text turned out to have nothing to show.
    std::function<void()> onTextUnavailable;
    // The editing state or the editing controls changed.
    std::function<void()> onEditingUIChanged;
    SaveRequest onTextSaveRequested;
    // An edit was not saved, for the reason given; the editor stays open with it.
    std::function<void(const QString &)> onSaveFailed;
    // The edit was saved onto the entry with this id, which a copy of the same text put in the
    // place of the one shown: the pane shows that entry from now on.
    std::function<void(const QUuid &)> onShownEntryReplaced;

private:
    using Obtain = std::function<std::optional<PreviewText>()>;

    static qsizetype previewTextLength(const ClipboardItem &item);
    void beginShowing(const std::optional<ClipboardItem> &item);
    // Puts the text obtain gives into the text view: at once for a text up to
    // synchronousLoadLength long, else from another thread.
    void loadText(qsizetype length, Obtain obtain);
    void install(std::unique_ptr<PreviewTextDocument> document);
    void finishLoading(std::unique_ptr<PreviewTextDocument> document);
    void moveCursorToStart();
    PreviewTextSearch::Text searchedText() const;
    void countCharacters(const QString &text);
    void applySearchResults(const PreviewTextSearch::Result &result);
    void applyHighlights(const QList<TextRange> &ranges);
    void selectMatch(qsizetype index);
    void clearTextHighlights();
    void rerunLastSearch();
    void leaveEditing();
    // Sends the text on its way to the history; utf8 gets the same in UTF-8 when it is made on
    // the way.
    void requestTextSave(QFuture<QString> newText, std::shared_ptr<const QByteArray> utf8);
    void handleTextSaveCompletion(const QUuid &id, quint64 showing,
                                  const Expected<ClipboardItem> &item);
    void reportMatchState();

    Beeper &m_beeper;
    const WholeItem m_wholeItem;
    ClipboardTextPreviewTextView *m_textView;
    std::unique_ptr<PreviewTextDocument> m_document;
    // Lays long texts into their documents, one at a time.
    QThreadPool m_loader;
    bool m_isLoading = false;
    // Grows with every text loaded, so that a document built for an earlier one is dropped.
    std::shared_ptr<std::atomic<quint64>> m_loading = std::make_shared<std::atomic<quint64>>(0);
    PreviewTextSearch *m_search;
    QWidget *m_actionRow;
    PreviewNavButton *m_editTextButton;
    PreviewNavButton *m_saveTextButton;
    PreviewNavButton *m_cancelEditButton;

    std::optional<ClipboardItem> m_currentItem;
    // Counts the texts shown, so that a late answer can tell whether its showing is over.
    quint64 m_showing = 0;
    // The text of the save on its way, and the same in UTF-8 when it is made on the way.
    QFuture<QString> m_savingText;
    std::shared_ptr<const QByteArray> m_savingUtf8;

    PreviewMatchState m_matches;
    QList<TextRange> m_highlightedRanges;
    bool m_lastSearchWasCapped = false;
    // False once an edit has begun: the stored matches may no longer describe the text.
    bool m_rangesDescribeText = true;

    bool m_isTextEditing = false;
    bool m_isSaving = false;
};
