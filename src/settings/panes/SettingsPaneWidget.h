#pragma once

#include "platform/core/NotificationCenter.h"

#include <QWidget>

class QFormLayout;
class QGroupBox;
class QLabel;
class QPushButton;
class QVBoxLayout;

// The frame every settings pane shares: a column of titled sections, and the texts looked up
// again whenever the interface language changes.
class SettingsPaneWidget : public QWidget
{
    Q_OBJECT

public:
    explicit SettingsPaneWidget(QWidget *parent = nullptr);

    // The colour of text that reports a problem.
    static QColor warningColor();

protected:
    // Sets every text of the pane, and of the dialogs it has open, in the current interface
    // language.
    virtual void retranslate() = 0;

    // A new section at the end of the column, its rows in a form.
    QFormLayout *addSection(QGroupBox *&box);
    // Lets the section take the height the pane has to spare.
    void setGrowingSection(QGroupBox *box);
    // A note under the last section, in the secondary style.
    QLabel *addFootnote();
    // A label for text from outside or with numbers: never read as markup.
    static QLabel *plainLabel(QWidget *parent = nullptr);
    static void setSecondaryStyle(QLabel *label);
    // Text that reports a problem: red, readable on light and dark backgrounds.
    static void setWarningStyle(QLabel *label);
    // A button drawn as a link: no frame, the link colour, as wide as its text.
    static QPushButton *linkButton(QWidget *parent);

private:
    QVBoxLayout *m_column;
    ScopedObserver m_languageObserver;
};
