#pragma once

#include "capture/IgnoredApp.h"

#include <QDialog>

#include <optional>

class DesktopEntryIndex;
class QLineEdit;
class QListWidget;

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

private:
    void applyFilter(const QString &text);

    QLineEdit *m_filter;
    QListWidget *m_list;
};
