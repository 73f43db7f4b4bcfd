/*
 * The tag popover's create row, switching between an add button and a name field with a confirm
 * button. showInputField and hideInputField swap which widgets are visible. confirmCreate trims
 * the typed name and hands it to onCreate. The field's commit runs confirmCreate, while cancel and
 * focus loss only hide the field, which discards the typed text. The status hint label shares the
 * row and is shown only while no field is open and it holds text.
 */
#include "CustomTagPopoverCreateRowView.h"

#include "MenuActionTextField.h"
#include "TagSymbols.h"
#include "l10n/LanguageManager.h"
#include "window/Appearance.h"
#include "window/ShownText.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>

CustomTagPopoverCreateRowView::CustomTagPopoverCreateRowView(int maxTagLength,
                                                             std::function<void()> beep,
                                                             QWidget *parent)
    : QWidget(parent)
    , m_beep(std::move(beep))
    , m_addButton(new QPushButton(this))
    , m_inputField(new MenuActionTextField(this))
    , m_confirmButton(new QToolButton(this))
    , m_statusHintLabel(new QLabel(this))
{
    setFixedHeight(24);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);

    m_addButton->setText(ShownText::actionTitle(
        localized(QStringLiteral("tag.popover.create"), QStringLiteral("+ New Tag"))));
    m_addButton->setFlat(true);
    m_addButton->setFixedHeight(22);
    connect(m_addButton, &QPushButton::clicked, this,
            &CustomTagPopoverCreateRowView::showInputField);

    m_inputField->setMaxCharacters(maxTagLength);
    m_inputField->beep = m_beep;
    m_inputField->setPlaceholderText(localized(QStringLiteral("tag.popover.create.placeholder"),
                                               QStringLiteral("Enter tag (Return to save)")));
    m_inputField->setFixedHeight(22);
    m_inputField->hide();
    // Return creates through the same path as the confirm button.
    m_inputField->onCommit = [this] { confirmCreate(); };
    m_inputField->onCancel = [this] { hideInputField(); };
    // Leaving the field discards the text: hideInputField never creates.
    m_inputField->onFocusLost = [this] { hideInputField(); };

    m_confirmButton->setAutoRaise(true);
    // Without focus, a click on the button does not take focus from the field. Taking it would
    // fire onFocusLost and hide the field before clicked arrives.
    m_confirmButton->setFocusPolicy(Qt::NoFocus);
    m_confirmButton->setFixedSize(12, 12);
    m_confirmButton->setIconSize(QSize(12, 12));
    m_confirmButton->setIcon(TagSymbols::icon(TagSymbols::Symbol::checkmarkCircleFill,
                                              Appearance(palette()).secondaryLabel(), 12));
    m_confirmButton->setToolTip(
        localized(QStringLiteral("tag.popover.create.confirm"), QStringLiteral("Confirm"))
            .toHtmlEscaped());
    m_confirmButton->hide();
    connect(m_confirmButton, &QToolButton::clicked, this,
            &CustomTagPopoverCreateRowView::confirmCreate);

    m_statusHintLabel->setTextFormat(Qt::PlainText);
    m_statusHintLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_statusHintLabel->hide();

    layout->addWidget(m_addButton);
    layout->addWidget(m_inputField, 1);
    layout->addWidget(m_confirmButton);
    layout->addWidget(m_statusHintLabel, 1);
}

void CustomTagPopoverCreateRowView::showInputField()
{
    m_addButton->hide();
    m_statusHintLabel->hide();
    // Clearing here keeps text discarded earlier from coming back when the field reopens.
    m_inputField->clear();
    m_inputField->show();
    m_confirmButton->show();
    m_inputField->setFocus(Qt::OtherFocusReason);
}

void CustomTagPopoverCreateRowView::confirmCreate()
{
    const QString name = m_inputField->text().trimmed();
    // An empty name after trimming skips the branch and just closes the field. A non-empty name
    // with no onCreate, or one onCreate refuses, beeps and returns with the field still open. For
    // example, "  work " is passed as "work".
    if (!name.isEmpty() && (!onCreate || !onCreate(name))) {
        if (m_beep)
            m_beep();
        return;
    }
    hideInputField();
}

void CustomTagPopoverCreateRowView::hideInputField()
{
    // The guard lets focus loss and cancel call this after the field is already hidden without
    // touching the widgets again.
    if (m_inputField->isHidden())
        return;
    m_inputField->hide();
    m_confirmButton->hide();
    m_addButton->show();
    // The hint comes back only if it holds text, which the owner may have set while the field was
    // open.
    m_statusHintLabel->setVisible(!m_statusHintLabel->text().isEmpty());
}
