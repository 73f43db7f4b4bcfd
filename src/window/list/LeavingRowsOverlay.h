#pragma once

#include <QList>
#include <QPixmap>
#include <QPointer>
#include <QRect>
#include <QWidget>

class QVariantAnimation;

// Lies over the list's rows and fades out the pictures of rows that have just left the list,
// where they stood, while the rows that stay are already in their new places. It takes no
// input. Main thread only.
class LeavingRowsOverlay : public QWidget
{
    Q_OBJECT

public:
    static constexpr int fadeMs = 250;

    explicit LeavingRowsOverlay(QWidget *viewport);

    // Fades out picture, the row as it was drawn, at rect of the viewport.
    void fadeOut(const QPixmap &picture, const QRect &rect);
    // The pictures still fading.
    qsizetype count() const { return m_rows.size(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    struct Leaving
    {
        QPixmap picture;
        QRect rect;
        QPointer<QVariantAnimation> animation;
        qreal opacity = 1;
    };

    QList<Leaving> m_rows;
};
