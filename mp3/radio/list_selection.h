// The selected row of a single-selection list: -1 when no row is selected.
#pragma once

#include <QListWidget>

inline int selectedRow(const QListWidget* list)
{
    const QList<QListWidgetItem*> selected = list->selectedItems();
    return selected.isEmpty() ? -1 : list->row(selected.first());
}
