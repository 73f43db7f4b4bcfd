// Another application for the display tests: one window that takes drops. Once it is shown it
// prints "ready" and the screen rectangle of its window ("ready x y width height"); on a drag's
// arrival it prints "enter"; on a drop it prints, for each of text/plain, image/png and
// text/uri-list that the drop offers, the format and its bytes in Base64, then "dropped".
#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QTimer>
#include <QWidget>

#include <cstdio>

namespace {
void printLine(const QByteArray &line)
{
    std::fputs((line + '\n').constData(), stdout);
    std::fflush(stdout);
}

class DropTarget final : public QWidget
{
protected:
    void dragEnterEvent(QDragEnterEvent *event) override
    {
        event->setDropAction(Qt::CopyAction);
        event->accept();
        printLine("enter");
    }
    void dragMoveEvent(QDragMoveEvent *event) override
    {
        event->setDropAction(Qt::CopyAction);
        event->accept();
    }
    void dropEvent(QDropEvent *event) override
    {
        const QMimeData *data = event->mimeData();
        for (const char *format : {"text/plain", "image/png", "text/uri-list"}) {
            if (data->hasFormat(QLatin1String(format)))
                printLine(QByteArray(format) + ' ' + data->data(QLatin1String(format)).toBase64());
        }
        event->setDropAction(Qt::CopyAction);
        event->accept();
        printLine("dropped");
    }
};
} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    DropTarget target;
    target.setAcceptDrops(true);
    target.setWindowTitle(QStringLiteral("Larkspool drop target"));
    target.resize(300, 200);
    target.move(600, 300);
    target.show();
    QTimer::singleShot(300, &target, [&target] {
        const QPoint origin = target.mapToGlobal(QPoint(0, 0));
        printLine("ready " + QByteArray::number(origin.x()) + ' ' + QByteArray::number(origin.y())
                  + ' ' + QByteArray::number(target.width()) + ' '
                  + QByteArray::number(target.height()));
    });
    return app.exec();
}
