#include "PreviewTextPane.h"

#include "l10n/LanguageManager.h"
#include "model/PreviewableText.h"
#include "platform/core/MainQueue.h"
#include "platform/desktop/Beeper.h"
#include "preview/ClipboardTextPreviewTextView.h"
#include "preview/PreviewNavButton.h"
#include "preview/PreviewTextDocument.h"

#include <QFontDatabase>
#include <QPointer>
#include <QPromise>
#include <QTextBoundaryFinder>
#include <QTextDocument>
#include <QThread>

#include <utility>
#include <vector>

namespace {
// Texts up to this length are counted and read back from the editor on the spot, longer ones on
// another thread.
constexpr qsizetype synchronousTextLength = 1'000'000;
const QColor highlightColor(255, 204, 0, 102);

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
} // namespace

PreviewTextPane::PreviewTextPane(Scheduler &scheduler, Beeper &beeper,
                                 PreviewTextSearch::Executor searchExecutor, WholeItem wholeItem,
                                 QWidget *parent)
    : QObject(parent)
    , m_beeper(beeper)
    , m_wholeItem(std::move(wholeItem))
    , m_textView(new ClipboardTextPreviewTextView(parent))
    , m_search(new PreviewTextSearch(scheduler, std::move(searchExecutor), this))
{
    m_loader.setMaxThreadCount(1);
    m_editTextButton = new PreviewNavButton(
        QStringLiteral("document-edit"), QStringLiteral(":/icons/preview-edit.svg"),
        localized(QStringLiteral("preview.text.edit"), QStringLiteral("Edit")), parent);
    m_saveTextButton = new PreviewNavButton(
        QStringLiteral("dialog-ok"), QStringLiteral(":/icons/preview-save.svg"),
        localized(QStringLiteral("preview.text.save"), QStringLiteral("Save")), parent);
    m_cancelEditButton = new PreviewNavButton(
        QStringLiteral("edit-undo"), QStringLiteral(":/icons/preview-cancel.svg"),
        localized(QStringLiteral("preview.text.cancel"), QStringLiteral("Cancel Editing")), parent);
    m_actionRow = PreviewNavButton::makeRow(
        {m_editTextButton, m_saveTextButton, m_cancelEditButton}, parent);
    connect(m_editTextButton, &QAbstractButton::clicked, this, [this] { beginTextEditing(); });
    connect(m_saveTextButton, &QAbstractButton::clicked, this, [this] { saveTextEditing(); });
    connect(m_cancelEditButton, &QAbstractButton::clicked, this, [this] { cancelTextEditing(); });

    QFont monospace = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    monospace.setPixelSize(13);
    m_textView->setFont(monospace);
    m_textView->onNavigateRequested = [this](int offset) { return jumpToMatch(offset); };
    m_textView->onCancelEditingRequested = [this] { return cancelTextEditing(); };
    m_textView->onSaveEditingRequested = [this] { saveTextEditing(); };
    m_textView->onTextDidChange = [this] { updateTextEditingUI(); };
    m_search->onResult
        = [this](const PreviewTextSearch::Result &result) { applySearchResults(result); };
    install(std::make_unique<PreviewTextDocument>(QString(), m_textView->font()));
}

PreviewTextPane::~PreviewTextPane()
{
    m_loading->store(0);
    m_loader.waitForDone();
    // The text view outlives this pane by a moment: it gets a document of its own.
    m_textView->setExtraSelections({});
    m_textView->setPreviewDocument(nullptr);
}

std::optional<PreviewTextPane::PreviewText> PreviewTextPane::previewText(const ClipboardItem &item,
                                                                         const WholeItem &wholeItem)
{
    std::optional<ClipboardItem> read;
    if (!item.stringValue.isWhole()) {
        Expected<ClipboardItem> whole = wholeItem(item);
        if (!whole || !whole->stringValue.isWhole())
            return std::nullopt;
        read = std::move(whole).value();
    }
    const ClipboardItem &source = read ? *read : item;
    std::optional<QString> text = previewableText(source);
    if (!text)
        return std::nullopt;
    // The entry's own bytes are the text unless its line breaks were turned into line feeds.
    const QByteArray &utf8 = source.stringValue.utf8();
    return PreviewText {*std::move(text), utf8.contains('\r') ? QByteArray() : utf8};
}

qsizetype PreviewTextPane::previewTextLength(const ClipboardItem &item)
{
    return qsizetype(item.stringValue.wholeSize());
}

bool PreviewTextPane::hasPreviewText(const ClipboardItem &item)
{
    if (item.contentType != ClipboardContentType::text
        && item.contentType != ClipboardContentType::url)
        return false;
    if (item.stringValue
        && (!item.stringValue.isWhole() || previewTextLength(item) > synchronousLoadLength))
        return true;
    return previewText(item, {}).has_value();
}

void PreviewTextPane::show(const ClipboardItem &item)
{
    beginShowing(item);
    loadText(previewTextLength(item),
             [item, wholeItem = m_wholeItem] { return previewText(item, wholeItem); });
    updateTextEditingUI();
}

void PreviewTextPane::show(const ClipboardItem &item, const QString &text)
{
    beginShowing(item);
    loadText(text.size(), [text] { return std::optional(PreviewText {text, {}}); });
    updateTextEditingUI();
}

void PreviewTextPane::beginShowing(const std::optional<ClipboardItem> &item)
{
    ++m_showing;
    m_currentItem = item;
    m_isTextEditing = false;
    m_isSaving = false;
    m_savingText = {};
    m_savingUtf8.reset();
    m_textView->setEditable(false);
    resetSearch();
}

void PreviewTextPane::clear()
{
    beginShowing(std::nullopt);
    // A text still being loaded is dropped when it arrives.
    ++*m_loading;
    m_isLoading = false;
    install(std::make_unique<PreviewTextDocument>(QString(), m_textView->font()));
    updateTextEditingUI();
}

void PreviewTextPane::loadText(qsizetype length, Obtain obtain)
{
    const quint64 loading = ++*m_loading;
    if (length <= synchronousLoadLength) {
        m_isLoading = false;
        std::optional<PreviewText> text = obtain();
        if (!text) {
            install(std::make_unique<PreviewTextDocument>(QString(), m_textView->font()));
            // Told once the preview is shown, as a text obtained later is: told while it is
            // being shown, a refusal would close a preview that is not open yet.
            MainQueue::async([self = QPointer<PreviewTextPane>(this), latest = m_loading, loading] {
                if (self && latest->load() == loading && self->onTextUnavailable)
                    self->onTextUnavailable();
            });
            return;
        }
        countCharacters(text->text);
        install(std::make_unique<PreviewTextDocument>(text->text, m_textView->font(), text->utf8));
        return;
    }
    // The text view stays empty until the document is built; the earlier one goes at once.
    m_isLoading = true;
    if (onCharacterCountChanged)
        onCharacterCountChanged(std::nullopt);
    install(std::make_unique<PreviewTextDocument>(QString(), m_textView->font()));
    m_loader.start([self = QPointer<PreviewTextPane>(this), latest = m_loading, loading,
                    obtain = std::move(obtain), font = m_textView->font(), mainThread = thread()] {
        if (latest->load() != loading)
            return;
        std::optional<PreviewText> text = obtain();
        if (!text) {
            MainQueue::async([self, latest, loading] {
                if (self && latest->load() == loading) {
                    self->m_isLoading = false;
                    self->updateTextEditingUI();
                    if (self->onTextUnavailable)
                        self->onTextUnavailable();
                }
            });
            return;
        }
        auto built = std::make_shared<std::unique_ptr<PreviewTextDocument>>(
            std::make_unique<PreviewTextDocument>(text->text, font, text->utf8));
        (*built)->moveToThread(mainThread);
        MainQueue::async([self, latest, loading, built] {
            if (self && latest->load() == loading)
                self->finishLoading(std::move(*built));
        });
        // Counted once the text is in view; the text goes before the count is reported.
        const qsizetype count = characterCount(text->text);
        text.reset();
        MainQueue::async([self, latest, loading, count] {
            if (self && latest->load() == loading && self->onCharacterCountChanged)
                self->onCharacterCountChanged(count);
        });
    });
}

void PreviewTextPane::install(std::unique_ptr<PreviewTextDocument> document)
{
    // Highlights hold cursors into the document shown so far.
    m_textView->setExtraSelections({});
    m_textView->setPreviewDocument(document.get());
    // The document shown before goes only now that the view has let go of it.
    m_document = std::move(document);
    moveCursorToStart();
}

void PreviewTextPane::moveCursorToStart()
{
    m_textView->setExtraSelections({});
    m_textView->setTextCursor(QTextCursor(m_textView->document()));
    m_textView->ensureCursorVisible();
}

void PreviewTextPane::finishLoading(std::unique_ptr<PreviewTextDocument> document)
{
    m_isLoading = false;
    install(std::move(document));
    // A query typed meanwhile runs now.
    if (!m_matches.query.isEmpty())
        updateSearch(m_matches.query, true);
    updateTextEditingUI();
}

void PreviewTextPane::countCharacters(const QString &text)
{
    if (text.size() <= synchronousTextLength) {
        if (onCharacterCountChanged)
            onCharacterCountChanged(characterCount(text));
        return;
    }
    // Counting a long text takes a while: the count comes once it is done.
    if (onCharacterCountChanged)
        onCharacterCountChanged(std::nullopt);
    QThreadPool::globalInstance()->start(
        [self = QPointer<PreviewTextPane>(this), showing = m_showing, text] {
            const qsizetype count = characterCount(text);
            MainQueue::async([self, showing, count] {
                if (self && self->m_showing == showing && self->onCharacterCountChanged)
                    self->onCharacterCountChanged(count);
            });
        });
}

QString PreviewTextPane::currentText() const
{
    return m_isTextEditing ? m_document->text() : QString::fromUtf8(m_document->loadedUtf8());
}

PreviewTextSearch::Text PreviewTextPane::searchedText() const
{
    // Unedited, the text is its UTF-8, decoded by the search itself.
    if (m_isTextEditing)
        return m_document->text();
    return PreviewTextSearch::Text::fromUtf8(m_document->loadedUtf8());
}

// Search.

void PreviewTextPane::updateSearch(const QString &query, bool immediate)
{
    m_search->invalidate();
    if (m_isLoading) {
        // The search waits for the text to be in the view.
        m_matches = {};
        m_matches.query = query;
        m_matches.pending = !query.isEmpty();
        reportMatchState();
        return;
    }
    if (query.isEmpty()) {
        clearTextHighlights();
        m_matches = {};
        m_lastSearchWasCapped = false;
        reportMatchState();
        return;
    }
    PreviewTextSearch::Previous previous;
    if (m_rangesDescribeText && !m_lastSearchWasCapped && !m_matches.pending) {
        previous.query = m_matches.query;
        previous.ranges = m_highlightedRanges;
    }
    m_search->search(searchedText(), query, previous, immediate);
}

void PreviewTextPane::applySearchResults(const PreviewTextSearch::Result &result)
{
    if (!m_currentItem)
        return;
    applyHighlights(result.matches.ranges);
    m_rangesDescribeText = !m_isTextEditing;
    m_matches.query = result.query;
    m_matches.pending = false;
    m_lastSearchWasCapped = result.matches.capped;
    m_matches.total = result.matches.total;
    if (!m_highlightedRanges.isEmpty()) {
        selectMatch(0);
    } else {
        m_matches.current.reset();
        m_textView->setTextCursor(QTextCursor(m_textView->document()));
    }
    reportMatchState();
}

void PreviewTextPane::applyHighlights(const QList<TextRange> &ranges)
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
    m_matches.stored = ranges.size();
}

void PreviewTextPane::selectMatch(qsizetype index)
{
    m_matches.current = index;
    const TextRange inDocument = m_document->documentRange(m_highlightedRanges.at(index));
    QTextCursor cursor(m_textView->document());
    cursor.setPosition(int(inDocument.location));
    cursor.setPosition(int(inDocument.end()), QTextCursor::KeepAnchor);
    m_textView->setTextCursor(cursor);
    m_textView->ensureCursorVisible();
}

void PreviewTextPane::clearTextHighlights()
{
    m_search->invalidate();
    if (m_highlightedRanges.isEmpty())
        return;
    m_textView->setExtraSelections({});
    m_highlightedRanges.clear();
    m_matches.stored = 0;
    m_textView->setTextCursor(QTextCursor(m_textView->document()));
}

void PreviewTextPane::resetSearch()
{
    m_search->invalidate();
    clearTextHighlights();
    m_matches = {};
    m_lastSearchWasCapped = false;
    m_rangesDescribeText = true;
    reportMatchState();
}

bool PreviewTextPane::jumpToMatch(int offset)
{
    const std::optional<qsizetype> index = m_matches.steppedIndex(offset);
    if (!index)
        return false;
    selectMatch(*index);
    reportMatchState();
    return true;
}

void PreviewTextPane::rerunLastSearch()
{
    if (m_matches.query.isEmpty())
        reportMatchState();
    else
        updateSearch(m_matches.query, true);
}

void PreviewTextPane::reportMatchState()
{
    if (onMatchStateChanged)
        onMatchStateChanged();
}

// Editing.

bool PreviewTextPane::canEditCurrentItem() const
{
    return m_currentItem && !m_isLoading
        && (m_currentItem->contentType == ClipboardContentType::text
            || m_currentItem->contentType == ClipboardContentType::url);
}

bool PreviewTextPane::isShowingLink() const
{
    return m_currentItem && m_currentItem->contentType == ClipboardContentType::url;
}

bool PreviewTextPane::hasUnsavedTextChanges() const
{
    return m_isTextEditing && !m_document->isUnchanged();
}

void PreviewTextPane::beginTextEditing()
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
    m_matches.total = 0;
    m_matches.current.reset();
    reportMatchState();
    updateTextEditingUI();
    m_textView->setFocus(Qt::OtherFocusReason);
}

void PreviewTextPane::leaveEditing()
{
    m_isTextEditing = false;
    m_isSaving = false;
    m_textView->setEditable(false);
}

bool PreviewTextPane::cancelTextEditing()
{
    if (!m_isTextEditing || m_isSaving)
        return false;
    leaveEditing();
    if (!m_document->isUnchanged()) {
        const QByteArray utf8 = m_document->loadedUtf8();
        loadText(utf8.size(), [utf8] {
            return std::optional(PreviewText {QString::fromUtf8(utf8), utf8});
        });
    }
    rerunLastSearch();
    updateTextEditingUI();
    m_textView->setFocus(Qt::OtherFocusReason);
    return true;
}

void PreviewTextPane::saveTextEditing()
{
    if (!canEditCurrentItem() || !m_isTextEditing || m_isSaving) {
        m_beeper.beep();
        return;
    }
    if (m_document->isUnchanged()) {
        leaveEditing();
        rerunLastSearch();
        updateTextEditingUI();
        return;
    }
    if (m_document->document()->characterCount() <= synchronousTextLength) {
        QString newText = normalizeLineBreaks(m_document->text());
        // A blank text has nothing to preview; the history would keep it all the same.
        if (QStringView(newText).trimmed().isEmpty()) {
            m_beeper.beep();
            updateTextEditingUI();
            return;
        }
        requestTextSave(QtFuture::makeReadyFuture(std::move(newText)), {});
        return;
    }
    // A long text is read back, and made the UTF-8 the history keeps, on another thread. It is
    // handed to the history at once, so that it is saved even when the preview closes or the
    // window goes meanwhile; the editor waits as it does for any save.
    auto promise = std::make_shared<QPromise<QString>>();
    QFuture<QString> newText = promise->future();
    auto utf8 = std::make_shared<QByteArray>();
    promise->start();
    QThreadPool::globalInstance()->start([promise, utf8, snapshot = m_document->snapshot()] {
        QString text = normalizeLineBreaks(snapshot.text());
        *utf8 = text.toUtf8();
        promise->addResult(std::move(text));
        promise->finish();
    });
    requestTextSave(std::move(newText), std::move(utf8));
}

void PreviewTextPane::requestTextSave(QFuture<QString> newText,
                                      std::shared_ptr<const QByteArray> utf8)
{
    const QUuid id = m_currentItem->id;
    if (!onTextSaveRequested) {
        handleTextSaveCompletion(id, m_showing, Error {QStringLiteral("nothing stores the edit")});
        return;
    }
    m_isSaving = true;
    m_savingText = newText;
    m_savingUtf8 = std::move(utf8);
    updateTextEditingUI();
    onTextSaveRequested(id, std::move(newText),
                        [self = QPointer<PreviewTextPane>(this), id,
                         showing = m_showing](Expected<ClipboardItem> item) {
                            if (self)
                                self->handleTextSaveCompletion(id, showing, item);
                        });
}

void PreviewTextPane::handleTextSaveCompletion(const QUuid &id, quint64 showing,
                                               const Expected<ClipboardItem> &item)
{
    m_isSaving = false;
    const QFuture<QString> sentText = std::exchange(m_savingText, {});
    const std::shared_ptr<const QByteArray> sentUtf8 = std::exchange(m_savingUtf8, {});
    // An answer for an entry no longer on display changes nothing shown.
    if (showing != m_showing || !m_currentItem || m_currentItem->id != id) {
        updateTextEditingUI();
        return;
    }
    // Not saved: the editor stays open with the user's text, and says why.
    if (!item) {
        m_beeper.beep();
        updateTextEditingUI();
        if (onSaveFailed)
            onSaveFailed(item.error().description);
        return;
    }
    // Saved onto the entry a copy of its text put in its place: that is the one shown from now.
    if (item->id != id && onShownEntryReplaced)
        onShownEntryReplaced(item->id);
    // The history has read the text sent.
    const QString sent = sentText.result();
    const QString query = m_matches.query;
    // The document holds the text as sent: it stays when that is what the history stored. Of a
    // long text the history keeps only the start in memory; the store has the text as sent.
    const EntryText &stored = item->stringValue;
    if (hasPreviewText(*item)
        && (!stored.isWhole() || QAnyStringView::equal(QUtf8StringView(stored.utf8()), sent))) {
        beginShowing(*item);
        m_document->markLoaded(stored.isWhole()                       ? stored.utf8()
                                   : sentUtf8 && !sentUtf8->isEmpty() ? *sentUtf8
                                                                      : sent.toUtf8());
        moveCursorToStart();
        countCharacters(sent);
        updateTextEditingUI();
    } else if (const std::optional<PreviewText> text = previewText(*item, m_wholeItem)) {
        show(*item, text->text);
    } else {
        m_beeper.beep();
        updateTextEditingUI();
        return;
    }
    if (!query.isEmpty())
        updateSearch(query, false);
    m_textView->setFocus(Qt::OtherFocusReason);
}

void PreviewTextPane::updateTextEditingUI()
{
    const bool editable = canEditCurrentItem();
    const bool unsaved = hasUnsavedTextChanges();
    const bool open = !m_isSaving;
    m_actionRow->setVisible(editable);
    m_editTextButton->setVisible(editable && !m_isTextEditing);
    m_editTextButton->setEnabled(editable && !m_isTextEditing && open);
    m_saveTextButton->setVisible(editable && m_isTextEditing);
    m_cancelEditButton->setVisible(editable && m_isTextEditing);
    m_saveTextButton->setEnabled(editable && m_isTextEditing && unsaved && open);
    m_cancelEditButton->setEnabled(editable && m_isTextEditing && unsaved && open);
    // While a save is out the text stays as sent.
    m_textView->setEditable(editable && m_isTextEditing && open);
    if (onEditingUIChanged)
        onEditingUIChanged();
}
