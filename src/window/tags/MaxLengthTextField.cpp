#include "MaxLengthTextField.h"

#include "model/Graphemes.h"
#include "model/TagManager.h"

#include <QApplication>

MaxLengthTextField::MaxLengthTextField(QWidget *parent)
    : QLineEdit(parent)
    , beep([] { QApplication::beep(); })
    , m_maxLength(TagManager::maxTagLength)
{
    // The limit listens to the field itself, so no other listener can take it away.
    connect(this, &QLineEdit::textChanged, this, &MaxLengthTextField::enforceMaxLength);
}

void MaxLengthTextField::setMaxLength(int maxLength)
{
    m_maxLength = maxLength;
    enforceMaxLength();
}

void MaxLengthTextField::enforceMaxLength()
{
    // Composing text is not part of text() yet; the commit that ends it changes the text.
    if (Graphemes::count(text()) <= m_maxLength)
        return;
    const int cursor = cursorPosition();
    setText(Graphemes::first(text(), m_maxLength));
    setCursorPosition(std::min<int>(cursor, int(text().size())));
    if (beep)
        beep();
}
