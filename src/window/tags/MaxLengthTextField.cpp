#include "MaxLengthTextField.h"

#include "model/Graphemes.h"
#include "model/tags/TagManager.h"

#include <QApplication>

MaxLengthTextField::MaxLengthTextField(QWidget *parent)
    : QLineEdit(parent)
    , beep([] { QApplication::beep(); })
    , m_maxCharacters(TagManager::maxTagLength)
{
    // The limit listens to the field itself, so no other listener can take it away.
    connect(this, &QLineEdit::textChanged, this, &MaxLengthTextField::enforceMaxLength);
}

void MaxLengthTextField::setMaxCharacters(int maxCharacters)
{
    m_maxCharacters = maxCharacters;
    enforceMaxLength();
}

void MaxLengthTextField::enforceMaxLength()
{
    // Composing text is not part of text() yet; the commit that ends it changes the text.
    if (Graphemes::count(text()) <= m_maxCharacters)
        return;
    const int cursor = cursorPosition();
    setText(Graphemes::first(text(), m_maxCharacters));
    setCursorPosition(std::min<int>(cursor, int(text().size())));
    if (beep)
        beep();
}
