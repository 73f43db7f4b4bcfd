#pragma once

#include <QLineEdit>

#include <functional>

// A line field that keeps at most maxCharacters user-perceived characters (a letter with its
// combining marks counts once). Longer text, typed or pasted, is cut back with a beep; text an
// input method is still composing is left alone until it is committed.
class MaxLengthTextField : public QLineEdit
{
    Q_OBJECT

public:
    explicit MaxLengthTextField(QWidget *parent = nullptr);

    int maxCharacters() const { return m_maxCharacters; }
    void setMaxCharacters(int maxCharacters);

    // Played when text is cut; QApplication::beep() unless replaced.
    std::function<void()> beep;

    // Applies the limit to the current text.
    void enforceMaxLength();

private:
    int m_maxCharacters;
};
