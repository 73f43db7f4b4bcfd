// Another application for the display tests: one window that takes drops. Once it is shown it
// prints "ready" and the screen rectangle of its window ("ready x y width height"); on a drag's
// arrival it prints "enter"; on a drop it prints, for each of text/plain, image/png and
// text/uri-list that the drop offers, the format and its bytes in Base64, then "dropped".
// Started with "--only" and a format, it is an application that takes nothing else: it accepts
// only drags that offer that format, and reads only that format.
#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <cstdio>

namespace {
void printLine(const QByteArray &line)
{
    std::fputs((line + '\n').constData(), stdout);
    std::fflush(stdout);
}

class DropTarget final : public QWidget
{
public:
    explicit DropTarget(QStringList formats)
        : m_formats(std::move(formats))
    { }

protected:
    void dragEnterEvent(QDragEnterEvent *event) override
    {
        const bool takes
            = std::any_of(m_formats.cbegin(), m_formats.cend(), [event](const QString &format) {
                  return event->mimeData()->hasFormat(format);
              });
        if (!takes) {
            event->ignore();
            printLine("refused");
            return;
        }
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
        for (const QString &format : m_formats) {
            if (data->hasFormat(format))
                printLine(format.toLatin1() + ' ' + data->data(format).toBase64());
        }
        event->setDropAction(Qt::CopyAction);
        event->accept();
        printLine("dropped");
    }

private:
    const QStringList m_formats;
};
} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QStringList arguments = QApplication::arguments();
    const qsizetype only = arguments.indexOf(QStringLiteral("--only"));
    DropTarget target(only > 0 && only + 1 < arguments.size()
                          ? QStringList {arguments.at(only + 1)}
                          : QStringList {QStringLiteral("text/plain"), QStringLiteral("image/png"),
                                         QStringLiteral("text/uri-list")});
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
