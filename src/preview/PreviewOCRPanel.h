#pragma once

#include <QWidget>

#include <chrono>
#include <optional>

class PreviewNavButton;
class QLabel;
class QPlainTextEdit;
class QVariantAnimation;
class Scheduler;

// The text-recognition panel under the previewed image: a title, the recognised text (or a
// message while recognising, when nothing was found or recognition failed) and a button that
// copies the text. It opens and closes by animating its height; where the window is too short
// for that height it takes what its layout can give, so it never covers what lies below it. The
// copy button shows a checkmark for a moment after a copy.
class PreviewOCRPanel : public QWidget
{
    Q_OBJECT

public:
    enum class OCRTextStyle
    {
        result,
        placeholder,
        error
    };

    static constexpr int openHeight = 162;
    static constexpr std::chrono::milliseconds showDuration {220};
    static constexpr std::chrono::milliseconds hideDuration {180};
    static constexpr std::chrono::milliseconds copyFeedbackDuration {1050};

    explicit PreviewOCRPanel(Scheduler &scheduler, QWidget *parent = nullptr);
    ~PreviewOCRPanel() override;

    // Shows or hides the panel, animated when asked and on screen; the panel counts as visible
    // as soon as it is asked to show.
    void setOCRContainerVisible(bool visible, bool animated);
    bool isOCRContainerVisible() const { return m_isOCRContainerVisible; }

    // The whole text of the panel, untrimmed, in a style; only a result that is not blank can be
    // copied.
    void showOCRText(const QString &text, OCRTextStyle style);
    QString text() const;
    OCRTextStyle style() const { return m_style; }
    bool isOCRTextCopyable() const { return m_isOCRTextCopyable; }

    // The copy button's checkmark and "Copied" for a moment; a second copy restarts it.
    void showOCRCopySuccess();
    void resetOCRCopyFeedback();
    bool isShowingOCRCopySuccess() const { return m_isShowingOCRCopySuccess; }

    PreviewNavButton *copyButton() const { return m_copyButton; }
    QPlainTextEdit *textView() const { return m_textView; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

private:
    // The height the panel asks for, and takes where the window has room: openHeight when open,
    // 0 when closed, between the two while it animates. It is the panel's maximum height.
    void setOpenHeight(int height);
    void updateOCRCopyButtonAppearance();
    void animateHeight(int to, std::chrono::milliseconds duration, bool showing);
    void cancelPendingHide();

    Scheduler &m_scheduler;
    QLabel *m_titleLabel;
    PreviewNavButton *m_copyButton;
    QPlainTextEdit *m_textView;
    QVariantAnimation *m_heightAnimation;
    bool m_isOCRContainerVisible = false;
    bool m_isOCRTextCopyable = false;
    bool m_isShowingOCRCopySuccess = false;
    OCRTextStyle m_style = OCRTextStyle::result;
    std::optional<quint64> m_pendingOCRCopyFeedbackReset;
    std::optional<quint64> m_pendingHide;
};
