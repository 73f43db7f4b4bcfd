#pragma once

#include <QString>
#include <QWidget>

// The capsule that tells the user something about a row (the favourite limit is reached, a
// change was refused): a short message on a warm amber fill with a thin outline and a soft
// shadow, in a borderless window of its own that never takes the focus or the mouse. Without a
// compositing manager nothing can be seen through a window: the window is then cut to the
// capsule, without the shadow.
class FavoriteLimitHintOverlayView : public QWidget
{
    Q_OBJECT

public:
    static constexpr int bubbleHeight = 34;
    static constexpr int horizontalPadding = 16;
    static constexpr int minBubbleWidth = 100;
    static constexpr int maxBubbleWidth = 220;
    static constexpr int shadowPadding = 20;

    explicit FavoriteLimitHintOverlayView(QString message);

    const QString &message() const { return m_message; }
    // The window's size: the capsule fitted to the message, with the shadow margin around it.
    QSize fittingSize() const;
    // The capsule inside the window.
    QRect capsuleRect() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QFont messageFont() const;
    QPainterPath capsulePath() const;

    QString m_message;
    const bool m_translucent;
};
