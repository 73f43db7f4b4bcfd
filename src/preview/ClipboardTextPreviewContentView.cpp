/*
 * Builds the preview panel around a text pane and an image pane. The header holds the title, the
 * match count, the match buttons, both panes' action rows and the close button; then come a stack
 * with each pane's view, the image pane's recognition panel, and a footer with a count and a hint.
 * The show methods set the mode and entry id, hand the content to one pane and clear the other,
 * while search, match jumps and the match count go to the pane the mode selects. The constructor
 * wires the panes' callbacks, and the destructor clears most of them. The footer hint is either a
 * standing instruction chosen by updateEditingChrome or a transient message, which a scheduled
 * task drops after its duration.
 */
#include "ClipboardTextPreviewContentView.h"

#include "l10n/LanguageManager.h"
#include "platform/core/Scheduler.h"
#include "platform/desktop/Beeper.h"
#include "preview/ClipboardPreviewImageView.h"
#include "preview/ClipboardTextPreviewTextView.h"
#include "preview/ImageLiveTextOverlay.h"
#include "preview/PreviewNavButton.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace {
constexpr int sideMargin = 18;
constexpr int cornerRadius = 28;
// How long an ordinary transient hint stays.
constexpr std::chrono::milliseconds transientHintDuration {1800};
// Long enough to read why an edit was not saved.
constexpr std::chrono::milliseconds saveFailureHintDuration {6000};
// Colour of transient hints, which fade in from partial opacity.
const QColor hintOrange(255, 149, 0);

QLabel *makeLabel(int pixelSize, QFont::Weight weight, QWidget *parent)
{
    auto *label = new QLabel(parent);
    // Plain text, so entry names and failure reasons are never read as markup.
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
        // Example: "Image size: %d × %d" with 1920 and 1080 gives the two numbers in the interface
        // locale's form. The search resumes after the inserted number, so its digits are never
        // scanned. Numbers beyond the placeholders are ignored, and placeholders beyond the
        // numbers stay as they are.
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
    // A label's text is drawn in the palette's WindowText colour.
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
}
} // namespace

ClipboardTextPreviewContentView::ClipboardTextPreviewContentView(
    Scheduler &scheduler, Beeper &beeper, TextRecognizer &recognizer, Pasteboard &pasteboard,
    PreviewTextPane::WholeItem wholeItem, PreviewTextSearch::Executor searchExecutor,
    QWidget *parent)
    : QWidget(parent)
    , m_scheduler(scheduler)
    , m_beeper(beeper)
    , m_textPane(new PreviewTextPane(scheduler, beeper, std::move(searchExecutor),
                                     std::move(wholeItem), this))
    , m_imagePane(new PreviewImagePane(scheduler, beeper, recognizer, pasteboard, this))
{
    setupUI();
    // The fade's value is an alpha for the hint's orange; each step recolours the label over 150
    // ms.
    m_hintFade = new QVariantAnimation(this);
    m_hintFade->setDuration(150);
    m_hintFade->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_hintFade, &QVariantAnimation::valueChanged, this, [this](const QVariant &alpha) {
        QColor color = hintOrange;
        color.setAlphaF(alpha.toReal());
        setLabelColor(m_hintLabel, color);
    });
    m_textPane->onMatchStateChanged = [this] { updateMatchCountLabel(); };
    m_textPane->onCharacterCountChanged
        = [this](std::optional<qsizetype> count) { showCharacterCount(count); };
    m_textPane->onEditingUIChanged = [this] { updateEditingChrome(); };
    // A new save clears the earlier hint and refreshes the chrome before it goes on. Without a
    // handler the completion is answered at once with an error, so the request always gets an
    // outcome.
    m_textPane->onTextSaveRequested
        = [this](const QUuid &id, QFuture<QString> text, SaveCompletion completion) {
              // What an earlier save was told no longer holds: this one's outcome is told.
              dropTransientHint();
              updateEditingChrome();
              if (onTextSaveRequested)
                  onTextSaveRequested(id, std::move(text), std::move(completion));
              else
                  completion(Error {QStringLiteral("nothing stores the edit")});
          };
    m_textPane->onSaveFailed = [this](const QString &reason) { showSaveFailure(reason); };
    // Keeping the id current means beginShowing treats the replaced entry as the same one and
    // keeps its hint.
    m_textPane->onShownEntryReplaced = [this](const QUuid &id) { m_currentPreviewItemID = id; };
    m_textPane->textView()->onUndoUnavailable = [this] {
        showTransientHint(localized(QStringLiteral("preview.text.undo_unavailable"),
                                    QStringLiteral("Undo is not available for this text; Esc "
                                                   "reverts every edit.")),
                          transientHintDuration);
    };
    m_imagePane->onMatchStateChanged = [this] { updateMatchCountLabel(); };
    // Text that cannot be obtained and images that cannot be decoded lead to the same refusal.
    m_textPane->onTextUnavailable = [this] { refuseShownEntry(); };
    m_imagePane->onImageUnavailable = [this] { refuseShownEntry(); };
    // The match buttons stay disabled until a query finds matches.
    setMatchNavigationEnabled(false);
    m_imagePane->updateControls();
    m_textPane->updateTextEditingUI();
}

ClipboardTextPreviewContentView::~ClipboardTextPreviewContentView()
{
    // The pending reset is cancelled so the scheduled task never runs on a destroyed view.
    if (m_pendingTransientHintReset)
        m_scheduler.cancel(*m_pendingTransientHintReset);
    // The panes report into this view while they go.
    m_textPane->onMatchStateChanged = nullptr;
    m_textPane->onEditingUIChanged = nullptr;
    m_textPane->onSaveFailed = nullptr;
    m_textPane->onShownEntryReplaced = nullptr;
    m_textPane->textView()->onUndoUnavailable = nullptr;
    m_imagePane->onMatchStateChanged = nullptr;
    m_textPane->onTextUnavailable = nullptr;
    m_imagePane->onImageUnavailable = nullptr;
}

void ClipboardTextPreviewContentView::showSaveFailure(const QString &reason)
{
    // Shown longer than other hints, and marked to outlive editing, so the reason stays after
    // editing ends.
    showTransientHint(
        localized(QStringLiteral("preview.text.save_failed"), QStringLiteral("Not saved: %1"))
            .arg(reason),
        saveFailureHintDuration, true);
}

void ClipboardTextPreviewContentView::setupUI()
{
    m_titleLabel = makeLabel(14, QFont::DemiBold, this);
    m_matchCountLabel = makeLabel(11, QFont::Medium, this);
    m_matchCountLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    m_previousMatchButton = new PreviewNavButton(
        QStringLiteral("go-up"), QStringLiteral(":/icons/preview-previous.svg"),
        localized(QStringLiteral("preview.match.previous"), QStringLiteral("Previous Match")),
        this);
    m_nextMatchButton = new PreviewNavButton(
        QStringLiteral("go-down"), QStringLiteral(":/icons/preview-next.svg"),
        localized(QStringLiteral("preview.match.next"), QStringLiteral("Next Match")), this);
    m_closeButton = new PreviewNavButton(
        QStringLiteral("window-close"), QStringLiteral(":/icons/preview-close.svg"),
        localized(QStringLiteral("preview.close.tooltip"), QStringLiteral("Close Preview")), this);
    // Previous steps back one match and next steps forward one.
    connect(m_previousMatchButton, &QAbstractButton::clicked, this, [this] { jumpToMatch(-1); });
    connect(m_nextMatchButton, &QAbstractButton::clicked, this, [this] { jumpToMatch(1); });
    connect(m_closeButton, &QAbstractButton::clicked, this, [this] { closePreview(); });

    auto *header = new QHBoxLayout;
    header->setSpacing(0);
    header->addWidget(m_titleLabel);
    header->addSpacing(12);
    header->addStretch();
    header->addWidget(m_matchCountLabel);
    // The buttons' hit area reaches hitOutset beyond what is drawn; taking it off the spacing
    // leaves a 10-pixel gap between the count and the drawn button.
    header->addSpacing(10 - PreviewNavButton::hitOutset.left());
    header->addWidget(m_previousMatchButton);
    header->addSpacing(PreviewNavButton::visibleGap(4));
    header->addWidget(m_nextMatchButton);
    header->addSpacing(PreviewNavButton::visibleGap(8));
    // Both panes' action rows sit in the header.
    header->addWidget(m_textPane->actionRow());
    header->addWidget(m_imagePane->actionRow());
    header->addSpacing(PreviewNavButton::visibleGap(8));
    header->addWidget(m_closeButton);
    // Negative spacing cancels the close button's right outset, so its drawn edge lines up with
    // the side margin.
    header->addSpacing(-PreviewNavButton::hitOutset.right());

    m_contentStack = new QStackedWidget(this);
    // The text or image takes the room the open recognition panel leaves: in a short window the
    // panel's text comes first.
    m_contentStack->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Ignored);
    m_contentStack->addWidget(m_textPane->textView());
    m_contentStack->addWidget(m_imagePane->imageView());

    m_textCountLabel = makeLabel(11, QFont::Normal, this);
    m_hintLabel = makeLabel(11, QFont::Normal, this);
    m_hintLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Counts and hints use the secondary, placeholder text colour.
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
    // The recognition panel sits between the content and the footer.
    layout->addWidget(m_imagePane->ocrPanel());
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
    // Each quadTo uses the corner as its control point, giving bottom corners rounded by
    // cornerRadius.
    path.quadTo(bounds.bottomRight(), {bounds.right() - cornerRadius, bounds.bottom()});
    path.lineTo(bounds.left() + cornerRadius, bounds.bottom());
    path.quadTo(bounds.bottomLeft(), {bounds.left(), bounds.bottom() - cornerRadius});
    path.closeSubpath();
    // Only the path is filled; the corners outside it are not painted.
    painter.fillPath(path, palette().color(QPalette::Window));
}

void ClipboardTextPreviewContentView::setOnCloseRequested(std::function<void()> callback)
{
    // The same callback goes to both views, so Space or Escape in a view calls it directly,
    // without the unsaved-edit check that closePreview makes for the close button.
    m_onCloseRequested = callback;
    m_textPane->textView()->onCloseRequested = callback;
    m_imagePane->imageView()->onCloseRequested = std::move(callback);
}

void ClipboardTextPreviewContentView::beginShowing(PreviewMode mode, const QUuid &id)
{
    // A hint that belongs to another entry is dropped; showing the same entry again keeps it, such
    // as a save failure.
    if (m_currentPreviewItemID != id)
        dropTransientHint();
    m_previewMode = mode;
    m_currentPreviewItemID = id;
    applyPreviewModeUI();
}

void ClipboardTextPreviewContentView::showText(const ClipboardItem &item, const QString &text)
{
    beginShowingText(item);
    m_textPane->show(item, text);
    // The stack switches only after the pane has taken the content.
    m_contentStack->setCurrentWidget(m_textPane->textView());
}

void ClipboardTextPreviewContentView::showText(const ClipboardItem &item)
{
    beginShowingText(item);
    m_textPane->show(item);
    m_contentStack->setCurrentWidget(m_textPane->textView());
}

void ClipboardTextPreviewContentView::beginShowingText(const ClipboardItem &item)
{
    beginShowing(PreviewMode::text, item.id);
    // URL entries are titled as links, all other text as text.
    m_titleLabel->setText(
        item.contentType == ClipboardContentType::url
            ? localized(QStringLiteral("preview.link.title"), QStringLiteral("Link Preview"))
            : localized(QStringLiteral("preview.text.title"), QStringLiteral("Text Preview")));
    m_matchCountLabel->clear();
    // The image pane is cleared while text is shown, so no image state stays behind it.
    m_imagePane->clear();
}

void ClipboardTextPreviewContentView::refuseShownEntry()
{
    // Found out only once obtained or decoded: the entry has nothing to show after all.
    m_beeper.beep();
    if (m_onCloseRequested)
        m_onCloseRequested();
}

void ClipboardTextPreviewContentView::showImage(const ClipboardItem &item, const QImage &image)
{
    beginShowingImage(item, image.size());
    m_imagePane->show(item.id, image);
}

void ClipboardTextPreviewContentView::showImage(const ClipboardItem &item,
                                                const PreviewImageLoader::Source &source,
                                                QSize size)
{
    beginShowingImage(item, size);
    m_imagePane->show(item.id, source, size);
}

void ClipboardTextPreviewContentView::beginShowingImage(const ClipboardItem &item, QSize size)
{
    beginShowing(PreviewMode::image, item.id);
    m_titleLabel->setText(
        localized(QStringLiteral("preview.image.title"), QStringLiteral("Image Preview")));
    // For images the count label shows the size, its numbers written for the interface locale.
    m_textCountLabel->setText(withNumbers(
        localized(QStringLiteral("preview.image.count"), QStringLiteral("Image size: %d × %d")),
        {size.width(), size.height()}));
    m_textPane->clear();
    m_contentStack->setCurrentWidget(m_imagePane->imageView());
}

void ClipboardTextPreviewContentView::resetPreviewState()
{
    // Forgetting the entry id makes the next beginShowing see a new entry.
    dropTransientHint();
    m_imagePane->clear();
    m_currentPreviewItemID.reset();
    m_textPane->clear();
}

void ClipboardTextPreviewContentView::focusContent()
{
    // Focus goes to the view that the mode shows.
    if (m_previewMode == PreviewMode::text)
        m_textPane->textView()->setFocus(Qt::OtherFocusReason);
    else
        m_imagePane->imageView()->setFocus(Qt::OtherFocusReason);
}

void ClipboardTextPreviewContentView::applyPreviewModeUI()
{
    // Only image mode activates the image pane; the match label and editing UI are then refreshed
    // for the new mode.
    m_imagePane->setActive(m_previewMode == PreviewMode::image);
    updateMatchCountLabel();
    m_textPane->updateTextEditingUI();
}

void ClipboardTextPreviewContentView::showCharacterCount(std::optional<qsizetype> count)
{
    // No count clears the label.
    if (!count) {
        m_textCountLabel->clear();
        return;
    }
    m_textCountLabel->setText(withNumbers(
        localized(QStringLiteral("preview.text.count"), QStringLiteral("Total characters: %d")),
        {*count}));
}

// Search.

void ClipboardTextPreviewContentView::updateSearch(const QString &query, bool immediate)
{
    // Only the text pane takes the immediate flag.
    if (m_previewMode == PreviewMode::image)
        m_imagePane->updateSearch(query);
    else
        m_textPane->updateSearch(query, immediate);
}

bool ClipboardTextPreviewContentView::jumpToMatch(int offset)
{
    return m_previewMode == PreviewMode::image ? m_imagePane->jumpToMatch(offset)
                                               : m_textPane->jumpToMatch(offset);
}

const PreviewMatchState &ClipboardTextPreviewContentView::activeMatchState() const
{
    return m_previewMode == PreviewMode::image ? m_imagePane->matchState()
                                               : m_textPane->matchState();
}

void ClipboardTextPreviewContentView::updateMatchCountLabel()
{
    const PreviewMatchState &matches = activeMatchState();
    // An empty query shows no count and disables navigation.
    if (matches.query.isEmpty()) {
        m_matchCountLabel->clear();
        setMatchNavigationEnabled(false);
        return;
    }
    if (matches.total == 0) {
        // With no matches the label shows an ellipsis while the search is still pending, and 0
        // once it is done.
        m_matchCountLabel->setText(matches.pending ? QStringLiteral("…") : QStringLiteral("0"));
        setMatchNavigationEnabled(false);
        return;
    }
    // A current index of 2 among 15 shows 3/15; with no valid current match it shows 0/15.
    // Navigation needs stored matches, not only a total.
    const std::optional<qsizetype> current = matches.validCurrent();
    m_matchCountLabel->setText(
        QStringLiteral("%1/%2").arg(current ? *current + 1 : 0).arg(matches.total));
    setMatchNavigationEnabled(matches.stored > 0);
}

void ClipboardTextPreviewContentView::setMatchNavigationEnabled(bool enabled)
{
    m_previousMatchButton->setEnabled(enabled);
    m_nextMatchButton->setEnabled(enabled);
}

// Editing chrome.

void ClipboardTextPreviewContentView::closePreview()
{
    // With unsaved edits the close is refused: the hint explains why and focus goes back to the
    // text.
    if (m_textPane->isTextEditing() && m_textPane->hasUnsavedTextChanges()) {
        showUnsavedEditsHint();
        m_textPane->textView()->setFocus(Qt::OtherFocusReason);
        return;
    }
    if (m_onCloseRequested)
        m_onCloseRequested();
}

void ClipboardTextPreviewContentView::showUnsavedEditsHint()
{
    showTransientHint(localized(QStringLiteral("preview.text.unsaved.inline_hint"),
                                QStringLiteral("You have unsaved edits. Save or revert before "
                                               "closing.")),
                      transientHintDuration);
}

void ClipboardTextPreviewContentView::showTransientHint(const QString &text,
                                                        std::chrono::milliseconds duration,
                                                        bool outlivesEditing)
{
    // The earlier hint's reset is cancelled first, so only the newest hint's timer runs.
    dropTransientHint();
    m_isShowingTransientHint = true;
    m_transientHintOutlivesEditing = outlivesEditing;
    m_hintLabel->setText(text);
    // The warning comes up from a lighter orange.
    m_hintFade->stop();
    // Each hint starts at 0.68 alpha and reaches full opacity.
    m_hintFade->setStartValue(0.68);
    m_hintFade->setEndValue(1.0);
    m_hintFade->start();
    // When the duration ends the flag clears and updateEditingChrome puts the standing hint back.
    m_pendingTransientHintReset = m_scheduler.schedule(duration, [this] {
        m_pendingTransientHintReset.reset();
        m_isShowingTransientHint = false;
        updateEditingChrome();
    });
}

void ClipboardTextPreviewContentView::dropTransientHint()
{
    // The label's text is left as it is; updateEditingChrome replaces it once the flag is clear.
    if (m_pendingTransientHintReset)
        m_scheduler.cancel(*m_pendingTransientHintReset);
    m_pendingTransientHintReset.reset();
    m_isShowingTransientHint = false;
}

void ClipboardTextPreviewContentView::updateEditingChrome()
{
    const bool editing = m_textPane->isTextEditing();
    const bool unsaved = m_textPane->hasUnsavedTextChanges();
    // The close button is disabled while a save is running.
    m_closeButton->setEnabled(!m_textPane->isSaving());
    m_closeButton->setToolTip(
        editing && unsaved
            ? localized(QStringLiteral("preview.close.unsaved.tooltip"),
                        QStringLiteral("Unsaved edits. Save or discard before closing."))
            : localized(QStringLiteral("preview.close.tooltip"), QStringLiteral("Close Preview")));

    // Hints that do not outlive editing go when editing ends, as the unsaved-edits hint does once
    // the edits are saved or reverted; a save failure stays.
    if (!editing && m_isShowingTransientHint && !m_transientHintOutlivesEditing)
        dropTransientHint();
    // The standing hint is shown only when no transient hint is up, in the secondary colour with
    // any fade stopped.
    if (!m_isShowingTransientHint) {
        m_hintFade->stop();
        setLabelColor(m_hintLabel, palette().color(QPalette::PlaceholderText));
        if (!editing)
            m_hintLabel->setText(localized(QStringLiteral("preview.text.hint"),
                                           QStringLiteral("Press Space or Esc to close")));
        else if (m_textPane->isShowingLink())
            m_hintLabel->setText(
                localized(QStringLiteral("preview.link.editing.hint"),
                          QStringLiteral("Editing link. Ctrl+S to save, Esc to cancel.")));
        else
            m_hintLabel->setText(
                localized(QStringLiteral("preview.text.editing.hint"),
                          QStringLiteral("Editing text. Ctrl+S to save, Esc to cancel.")));
    }
    // The listener hears only changes, once for each transition between editing and not editing.
    if (editing != m_reportedEditingState) {
        m_reportedEditingState = editing;
        if (onTextEditingStateChanged)
            onTextEditingStateChanged(editing);
    }
}
