#pragma once

#include <QImage>
#include <QWidget>

#include <functional>

// The preview's image area: the image centred and reduced to fit, never enlarged. Space and
// Escape close the preview.
class ClipboardPreviewImageView : public QWidget
{
    Q_OBJECT

public:
    explicit ClipboardPreviewImageView(QWidget *parent = nullptr);

    void setImage(const QImage &image);
    const QImage &image() const { return m_image; }
    // The scale the image is drawn at: the fit to the view, at most 1.
    qreal fitMagnification() const;

    std::function<void()> onCloseRequested;

protected:
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    static bool isCloseKey(const QKeyEvent *event);

    QImage m_image;
};
