/*
 * Builds the panel's header and read-only text view and drives its open height.
 * setOCRContainerVisible() chooses between an immediate change and animateHeight(), which animates
 * the maximum height through a QVariantAnimation and, when closing, schedules the final hide
 * through the Scheduler. showOCRCopySuccess() swaps the copy button's icon and schedules
 * resetOCRCopyFeedback(). Both scheduled tasks capture this, so their ids are kept and cancelled
 * again on destruction.
 */
#include "PreviewOCRPanel.h"

#include "l10n/LanguageManager.h"
#include "platform/core/Scheduler.h"
#include "preview/PreviewNavButton.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace {
// The copy button's pop starts at 84% of its size and springs back over 240 ms.
constexpr std::chrono::milliseconds copyPopDuration {240};
constexpr qreal copyPopScale = 0.84;

QString copyIcon()
{
    // The panel's own icon, used when the desktop theme has no edit-copy icon.
    return QStringLiteral(":/icons/preview-copy.svg");
}
} // namespace

PreviewOCRPanel::PreviewOCRPanel(Scheduler &scheduler, QWidget *parent)
    : QWidget(parent)
    , m_scheduler(scheduler)
    , m_titleLabel(new QLabel(this))
    , m_copyButton(new PreviewNavButton(
          QStringLiteral("edit-copy"), copyIcon(),
          localized(QStringLiteral("preview.ocr.copy.tooltip"), QStringLiteral("Copy OCR text")),
          this))
    , m_textView(new QPlainTextEdit(this))
    , m_heightAnimation(new QVariantAnimation(this))
{
    // Plain text, so the title is never read as markup.
    m_titleLabel->setTextFormat(Qt::PlainText);
    m_titleLabel->setText(
        localized(QStringLiteral("preview.ocr.title"), QStringLiteral("Recognized Text")));
    QFont titleFont = m_titleLabel->font();
    titleFont.setPixelSize(11);
    titleFont.setWeight(QFont::DemiBold);
    m_titleLabel->setFont(titleFont);

    m_textView->setReadOnly(true);
    m_textView->setFrameShape(QFrame::NoFrame);
    m_textView->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    // The viewport does not paint its own background, so the panel's background shows behind the
    // text.
    m_textView->viewport()->setAutoFillBackground(false);
    QFont textFont = m_textView->font();
    textFont.setPointSizeF(12.5);
    m_textView->setFont(textFont);

    // The header is a row of headerHeight with the copy button's square centred on it; the
    // button's hit area reaches beyond the row above (from the panel's top) and below, where the
    // text starts 2 px under the row.
    constexpr int headerHeight = 22;
    // (26 + 8 + 8 − 22) / 2 = 10: the 42 px tall button reaches 10 px above and below the 22 px
    // row.
    constexpr int overhang = (PreviewNavButton::side + PreviewNavButton::hitOutset.top()
                              + PreviewNavButton::hitOutset.bottom() - headerHeight)
        / 2;
    auto *header = new QHBoxLayout;
    // The right margin is reduced by the hit outset so the button's visible square sits 10 px from
    // the edge, like the title on the left.
    header->setContentsMargins(10, 0, 10 - PreviewNavButton::hitOutset.right(), 0);
    header->addWidget(m_titleLabel);
    header->addStretch();
    header->addWidget(m_copyButton);
    auto *layout = new QVBoxLayout(this);
    // The panel's height is its own (setOpenHeight), not the least its contents would need.
    layout->setSizeConstraint(QLayout::SetNoConstraint);
    layout->setContentsMargins(0, 0, 0, 8);
    layout->setSpacing(0);
    layout->addLayout(header);
    // The header is 42 px tall because of the button, so a spacing of 2 − 10 = −8 starts the text
    // at 34 px, which is 2 px under the 22 px row placed 10 px down.
    layout->addSpacing(2 - overhang);
    layout->addWidget(m_textView);

    connect(m_heightAnimation, &QVariantAnimation::valueChanged, this,
            [this](const QVariant &value) { setOpenHeight(value.toInt()); });
    // With a Maximum vertical policy the panel never grows past the height that setOpenHeight()
    // sets.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    // Starts closed, hidden and empty, with the copy button disabled by showOCRText().
    setOpenHeight(0);
    QWidget::hide();
    showOCRText({}, OCRTextStyle::result);
}

PreviewOCRPanel::~PreviewOCRPanel()
{
    // Cancels scheduled callbacks that capture this, so none of them runs on a destroyed panel.
    cancelPendingHide();
    if (m_pendingOCRCopyFeedbackReset)
        m_scheduler.cancel(*m_pendingOCRCopyFeedbackReset);
}

void PreviewOCRPanel::cancelPendingHide()
{
    if (m_pendingHide)
        m_scheduler.cancel(*m_pendingHide);
    m_pendingHide.reset();
}

void PreviewOCRPanel::setOCRContainerVisible(bool visible, bool animated)
{
    // Returns early when nothing would change; a request to show while the flag is already set but
    // the widget is hidden still goes on and shows it.
    if (m_isOCRContainerVisible == visible && (!visible || !isHidden()))
        return;
    m_isOCRContainerVisible = visible;
    cancelPendingHide();
    // Shown before any animation so the growing height is seen.
    if (visible)
        QWidget::show();
    const int target = visible ? openHeight : 0;
    // Only animated when the parent is on screen; otherwise the final height is set at once.
    const bool onScreen = parentWidget() && parentWidget()->isVisible();
    if (animated && onScreen) {
        animateHeight(target, visible ? showDuration : hideDuration, visible);
        return;
    }
    // A running animation is stopped so it cannot overwrite the final height afterwards.
    m_heightAnimation->stop();
    setOpenHeight(target);
    if (!visible)
        QWidget::hide();
}

void PreviewOCRPanel::animateHeight(int to, std::chrono::milliseconds duration, bool showing)
{
    m_heightAnimation->stop();
    m_heightAnimation->setDuration(int(duration.count()));
    m_heightAnimation->setEasingCurve(showing ? QEasingCurve::OutCubic : QEasingCurve::InCubic);
    // Starts from the current height, so a reversal midway continues from where the panel is.
    m_heightAnimation->setStartValue(maximumHeight());
    m_heightAnimation->setEndValue(to);
    m_heightAnimation->start();
    if (!showing) {
        // The final hide is scheduled for the end of the animation; a later call to
        // setOCRContainerVisible() cancels it through cancelPendingHide().
        m_pendingHide = m_scheduler.schedule(duration, [this] {
            m_pendingHide.reset();
            m_heightAnimation->stop();
            setOpenHeight(0);
            QWidget::hide();
        });
    }
}

QSize PreviewOCRPanel::sizeHint() const
{
    // The height asked for is the current maximum height, so the parent layout follows the
    // animation.
    return {QWidget::sizeHint().width(), maximumHeight()};
}

QSize PreviewOCRPanel::minimumSizeHint() const
{
    // A zero minimum lets the layout squeeze the panel to nothing where the window is short.
    return {0, 0};
}

void PreviewOCRPanel::setOpenHeight(int height)
{
    // updateGeometry() makes the parent layout read the new sizeHint().
    setMaximumHeight(height);
    updateGeometry();
}

void PreviewOCRPanel::showOCRText(const QString &text, OCRTextStyle style)
{
    m_style = style;
    // Copyable only as a result that is not blank after trimming; a result of only spaces and line
    // feeds leaves the button disabled.
    m_isOCRTextCopyable = style == OCRTextStyle::result && !text.trimmed().isEmpty();
    m_copyButton->setEnabled(m_isOCRTextCopyable);
    updateOCRCopyButtonAppearance();
    QPalette palette = m_textView->palette();
    QColor color = this->palette().color(QPalette::WindowText);
    if (style == OCRTextStyle::placeholder)
        color = this->palette().color(QPalette::PlaceholderText);
    else if (style == OCRTextStyle::error)
        color = QColor(255, 59, 48);
    palette.setColor(QPalette::Text, color);
    m_textView->setPalette(palette);
    // Recognised text is shown as it is, never interpreted as markup.
    m_textView->setPlainText(text);
}

QString PreviewOCRPanel::text() const
{
    return m_textView->toPlainText();
}

void PreviewOCRPanel::updateOCRCopyButtonAppearance()
{
    // While the checkmark is shown the appearance stays as it is; resetOCRCopyFeedback() applies
    // it again once that ends.
    if (m_isShowingOCRCopySuccess)
        return;
    m_copyButton->setIcon(QStringLiteral("edit-copy"), copyIcon());
    m_copyButton->setToolTip(
        localized(QStringLiteral("preview.ocr.copy.tooltip"), QStringLiteral("Copy OCR text")));
    const QColor secondary = palette().color(QPalette::PlaceholderText);
    QColor tertiary = secondary;
    // The tertiary tint is the secondary one at 60% of its alpha, used when there is nothing to
    // copy.
    tertiary.setAlphaF(secondary.alphaF() * 0.6);
    m_copyButton->setPreferredTintColor(m_isOCRTextCopyable ? secondary : tertiary);
}

void PreviewOCRPanel::showOCRCopySuccess()
{
    // A previous reset is cancelled, so a second copy keeps the checkmark for a full 1050 ms
    // again.
    if (m_pendingOCRCopyFeedbackReset)
        m_scheduler.cancel(*m_pendingOCRCopyFeedbackReset);
    m_isShowingOCRCopySuccess = true;
    m_copyButton->setIcon(QStringLiteral("dialog-ok"), QStringLiteral(":/icons/preview-save.svg"));
    m_copyButton->setToolTip(
        localized(QStringLiteral("preview.ocr.copy.copied.tooltip"), QStringLiteral("Copied")));
    m_copyButton->setPreferredTintColor(palette().color(QPalette::PlaceholderText));
    m_copyButton->pop(copyPopScale, copyPopDuration);
    m_pendingOCRCopyFeedbackReset = m_scheduler.schedule(copyFeedbackDuration, [this] {
        // The id is cleared first so that resetOCRCopyFeedback() does not try to cancel the task
        // that is running.
        m_pendingOCRCopyFeedbackReset.reset();
        resetOCRCopyFeedback();
    });
}

void PreviewOCRPanel::resetOCRCopyFeedback()
{
    // The reset can also be called directly, in which case the scheduled reset is cancelled.
    if (m_pendingOCRCopyFeedbackReset)
        m_scheduler.cancel(*m_pendingOCRCopyFeedbackReset);
    m_pendingOCRCopyFeedbackReset.reset();
    m_isShowingOCRCopySuccess = false;
    updateOCRCopyButtonAppearance();
}
