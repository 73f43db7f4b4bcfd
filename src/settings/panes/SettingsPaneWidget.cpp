/*
 * Builds the frame shared by settings panes: a vertical column that ends in a stretch, with
 * sections and footnotes inserted just before that stretch, plus static helpers that style labels
 * and link buttons. The constructor subscribes to the language-changed notification and calls the
 * subclass's retranslate each time it fires; the first texts are left to the subclass, whose
 * constructor calls retranslate itself.
 */
#include "SettingsPaneWidget.h"

#include "l10n/LanguageManager.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPalette>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

SettingsPaneWidget::SettingsPaneWidget(QWidget *parent)
    : QWidget(parent)
    , m_column(new QVBoxLayout(this))
{
    m_column->setContentsMargins(10, 2, 10, 14);
    // The stretch stays last, because addSection and addFootnote insert at count() - 1, so
    // sections pack toward the top.
    m_column->addStretch();
    // The QPointer guard makes the callback do nothing once the pane has been destroyed.
    m_languageObserver = ScopedObserver(LanguageManager::languageChangedNotification,
                                        [self = QPointer(this)](const Notification &) {
                                            if (self)
                                                self->retranslate();
                                        });
}

// box is an out-parameter: the caller's member is set to the new group box, whose parent is the
// pane, and the returned form belongs to the box.
QFormLayout *SettingsPaneWidget::addSection(QGroupBox *&box)
{
    box = new QGroupBox(this);
    auto *form = new QFormLayout(box);
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    m_column->insertWidget(m_column->count() - 1, box);
    return form;
}

void SettingsPaneWidget::setGrowingSection(QGroupBox *box)
{
    // A stretch factor of its own takes the extra height from the stretch closing the column.
    m_column->setStretchFactor(box, 1);
}

QLabel *SettingsPaneWidget::addFootnote()
{
    QLabel *label = plainLabel(this);
    label->setWordWrap(true);
    setSecondaryStyle(label);
    m_column->insertWidget(m_column->count() - 1, label);
    return label;
}

QLabel *SettingsPaneWidget::plainLabel(QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    return label;
}

void SettingsPaneWidget::setSecondaryStyle(QLabel *label)
{
    // The placeholder-text role takes a dimmed colour from the current palette, so it follows
    // light and dark themes.
    label->setForegroundRole(QPalette::PlaceholderText);
}

void SettingsPaneWidget::setWarningStyle(QLabel *label)
{
    // Only WindowText is changed on a copy of the label's palette, so the label keeps its other
    // colours.
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, warningColor());
    label->setPalette(palette);
    label->setForegroundRole(QPalette::WindowText);
}

QColor SettingsPaneWidget::warningColor()
{
    return QColor(0xd9, 0x2d, 0x20);
}

QPushButton *SettingsPaneWidget::linkButton(QWidget *parent)
{
    auto *button = new QPushButton(parent);
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    QPalette palette = button->palette();
    // The link colour is read from the button's own palette, so it matches the current theme.
    palette.setColor(QPalette::ButtonText, palette.color(QPalette::Link));
    button->setPalette(palette);
    return button;
}
