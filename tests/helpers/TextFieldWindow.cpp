// Another application for the display tests: one window holding one text field with the keyboard
// focus. Whenever the field's text changes, its whole text is printed as one line.
#include <QApplication>
#include <QLineEdit>

#include <cstdio>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QLineEdit field;
    field.setWindowTitle(QStringLiteral("Larkspool paste target"));
    field.resize(360, 40);
    QObject::connect(&field, &QLineEdit::textChanged, [](const QString &text) {
        std::fputs((text.toUtf8() + '\n').constData(), stdout);
        std::fflush(stdout);
    });
    field.show();
    field.activateWindow();
    return app.exec();
}
