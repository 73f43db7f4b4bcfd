#pragma once

#include <QPixmap>
#include <QWidget>

// Stands over all of a translucent window's content while the window fades in or out, showing a
// picture of that content at the fade's level in the window's own pixels. Compositing managers
// do not all follow a window's opacity as it changes (xcompmgr keeps the first value until the
// window is fully opaque again, and shows little but its shadow meanwhile); the alpha of the
// window's pixels they all show. Clicks pass through it. Main thread only.
class FadeCurtain : public QWidget
{
    Q_OBJECT

public:
    // Covers window, which must be translucent for levels below 1 to show: over an opaque one
    // the curtain only keeps the level and never comes up.
    explicit FadeCurtain(QWidget *window);

    // The level the content shows at: 1 when the curtain is down and the content shows itself.
    qreal level() const { return m_level; }
    // Shows the content at level: below 1 the curtain comes up with a picture of the content as
    // it is now (unless it is up already), at 1 it goes down.
    void setLevel(qreal level);
    // Takes the picture of the content anew, when the content changed under a raised curtain.
    void retake();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool canShowLevels() const;

    QPixmap m_picture;
    qreal m_level = 1;
};
