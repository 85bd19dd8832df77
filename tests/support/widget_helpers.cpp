/*
 * Flattens a list widget for one comparison: a checked "Home" gives "Home*", a partially checked
 * one just "Home".
 */
#include "tests/support/widget_helpers.h"

#include <QListWidget>

QStringList Items(QListWidget* list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out.append(list->item(i)->text() +
                   (list->item(i)->checkState() == Qt::Checked ? QStringLiteral("*") : QString()));
    return out;
}
