#pragma once

#include "RowChanges.h"
#include "model/ClipboardItem.h"

#include <QAbstractListModel>
#include <QList>

// The rows of the history list: one entry per row, in display order. It changes only through
// the list controller, which says how: a whole new list (one layout change, keeping persistent
// rows and the selection on their entries), or removals and insertions row range by row range.
class ClipboardListModel : public QAbstractListModel
{
    Q_OBJECT

public:
    enum Role
    {
        IdRole = Qt::UserRole + 1,
    };

    using QAbstractListModel::QAbstractListModel;

    const QList<ClipboardItem> &items() const { return m_items; }
    const ClipboardItem &itemAt(int row) const { return m_items.at(row); }
    // The row of the entry with this id; -1 when it is not shown.
    int rowOf(const QUuid &id) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    // Rows can be dragged out.
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    void replaceAll(QList<ClipboardItem> items);
    // Applies the changes that turn the current rows into items, then marks changedRows (rows
    // of items) as changed.
    void applyChanges(QList<ClipboardItem> items, const RowChanges &changes,
                      const QList<int> &changedRows);
    void replaceRow(int row, ClipboardItem item);
    void removeRowAt(int row);

private:
    QList<ClipboardItem> m_items;
};
