#pragma once

#include "capture/IgnoredApp.h"
#include "platform/desktop/DesktopEntry.h"

#include <QDialog>
#include <QList>

#include <optional>

class DesktopEntryIndex;
class QLineEdit;
class QListWidget;
class QPushButton;

// Picks one installed application, as the desktop's application menus list them: the desktop
// entries of the index, by name, with their icons, filtered by what the user types. Only the
// entries' names, ids, paths and icons are read; nothing is run.
class ApplicationChooser : public QDialog
{
    Q_OBJECT

public:
    explicit ApplicationChooser(DesktopEntryIndex &index, QWidget *parent = nullptr);

    // The chosen application, once the dialog was accepted with a row selected.
    std::optional<IgnoredApp> selectedApplication() const;

    QLineEdit *filterField() const { return m_filter; }
    QListWidget *applicationList() const { return m_list; }

    // Sets every text in the current interface language: the applications' names too, and
    // their order with them. The chosen row stays chosen.
    void retranslate();

private:
    void applyFilter(const QString &text);

    QLineEdit *m_filter;
    QListWidget *m_list;
    QPushButton *m_addButton;
    // The applications offered; each row knows its own by its place here.
    QList<DesktopEntry> m_entries;
};
