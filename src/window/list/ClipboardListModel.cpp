/*
 * Holds the history entries as a flat list model and updates it so that views and persistent
 * indexes stay correct. A full replacement remaps persistent indexes by entry id inside one layout
 * change. Incremental changes are replayed as row-range removals and insertions before the final
 * list is swapped in.
 */
#include "ClipboardListModel.h"

#include <QHash>

int ClipboardListModel::rowOf(const QUuid &id) const
{
    // A linear scan that returns the first row with a matching id.
    for (int row = 0; row < m_items.size(); ++row) {
        if (m_items.at(row).id == id)
            return row;
    }
    return -1;
}

int ClipboardListModel::rowCount(const QModelIndex &parent) const
{
    // A flat list: only the invisible root has rows.
    return parent.isValid() ? 0 : int(m_items.size());
}

QVariant ClipboardListModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const ClipboardItem &item = m_items.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        // Shows at most the text that displayText(80) gives, or an empty string when it gives
        // none.
        return item.displayText(80).value_or(QString());
    case IdRole:
        return item.id;
    default:
        return {};
    }
}

void ClipboardListModel::replaceAll(QList<ClipboardItem> items)
{
    Q_EMIT layoutAboutToBeChanged();
    QHash<QUuid, int> newRows;
    newRows.reserve(items.size());
    for (int row = 0; row < items.size(); ++row)
        newRows.insert(items.at(row).id, row);
    const QModelIndexList persistent = persistentIndexList();
    QModelIndexList moved;
    moved.reserve(persistent.size());
    for (const QModelIndex &index : persistent) {
        // Each persistent index follows its entry by id to its new row, so a selected entry moving
        // from row 5 to row 0 stays selected. Entries that are gone map to an invalid index.
        const int row = newRows.value(m_items.at(index.row()).id, -1);
        moved.append(row < 0 ? QModelIndex() : createIndex(row, 0));
    }
    m_items = std::move(items);
    changePersistentIndexList(persistent, moved);
    Q_EMIT layoutChanged();
}

void ClipboardListModel::applyChanges(QList<ClipboardItem> items, const RowChanges &changes,
                                      const QList<int> &changedRows)
{
    const auto removed = indexRanges(changes.removals);
    // Removals run from the last range to the first. With ascending ranges, each removal then
    // leaves the rows of the ranges still to go untouched.
    for (auto range = removed.crbegin(); range != removed.crend(); ++range) {
        beginRemoveRows({}, int(range->first), int(range->second));
        m_items.remove(range->first, range->second - range->first + 1);
        endRemoveRows();
    }
    // Insertions run forward and take each row from items at its final position, so earlier
    // inserted ranges place the later ones correctly.
    for (const auto &[first, last] : indexRanges(changes.insertions)) {
        beginInsertRows({}, int(first), int(last));
        for (qsizetype row = first; row <= last; ++row)
            m_items.insert(row, items.at(row));
        endInsertRows();
    }
    // The kept rows may carry newer versions of their entries.
    m_items = std::move(items);
    for (const int row : changedRows)
        Q_EMIT dataChanged(index(row), index(row));
}

void ClipboardListModel::replaceRow(int row, ClipboardItem item)
{
    // Only the row's content changes, so views get a dataChanged signal rather than a remove and
    // insert. The row must already exist.
    m_items[row] = std::move(item);
    Q_EMIT dataChanged(index(row), index(row));
}

void ClipboardListModel::removeRowAt(int row)
{
    beginRemoveRows({}, row, row);
    m_items.remove(row);
    endRemoveRows();
}

Qt::ItemFlags ClipboardListModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags flags = QAbstractListModel::flags(index);
    if (index.isValid())
        flags |= Qt::ItemIsDragEnabled;
    return flags;
}
