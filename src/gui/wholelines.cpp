/*
 * Configures a list view through its own properties; no state is kept here, so repeating the call
 * changes nothing.
 */
#include "wholelines.h"

#include <QListView>

namespace teilomat {

void showWholeLinesOnly(QListView* list)
{
    list->setFrameStyle(QFrame::WinPanel | QFrame::Sunken);
    list->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->setTextElideMode(Qt::ElideNone);
}

} // namespace teilomat
