#pragma once

#include <QPushButton>
#include <QUuid>

#include <functional>
#include <optional>

// A button that stands for a tag, on a history entry or alone: a chip's pill, a sheet's Delete.
class TagButton : public QPushButton
{
    Q_OBJECT

public:
    explicit TagButton(QWidget *parent = nullptr);

    std::optional<QString> tagText;
    std::optional<QUuid> itemID;
    // Told true when the pointer enters the button and false when it leaves.
    std::function<void(bool hovering, TagButton *button)> onHoverChanged;

    // Shows text exactly as it is: an "&" is a character, not a mnemonic mark, and a
    // bidirectional control inside it reorders nothing around it.
    void setPlainText(const QString &text);

protected:
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
};
