/*
 * Supplies controls that preferences pages share: helpers that run a table of check boxes against
 * the store, a check list whose rows can be moved, and a button that picks a colour. The list and
 * the button work on widgets handed to them and do not touch the store themselves, so a page fills
 * them on load and asks them for their values on save.
 */
#include "preferences/ui/option_controls.h"

#include "settings/settings_store.h"
#include "tasklist/ui/view_look.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QColorDialog>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>

void LoadChecks(const QList<CheckSetting>& checks, const SettingsStore& store)
{
    for (const CheckSetting& c : checks)
        c.box->setChecked(store.Read(c.key));
}

void SaveChecks(const QList<CheckSetting>& checks, SettingsStore& store)
{
    for (const CheckSetting& c : checks)
        store.Write(c.key, c.box->isChecked());
}

void DefaultChecks(const QList<CheckSetting>& checks)
{
    for (const CheckSetting& c : checks) {
        // A row without a default leaves its box as it is.
        if (c.defaultsTo)
            c.box->setChecked(*c.defaultsTo);
    }
}

ReorderableList::ReorderableList(QListWidget* list, QAbstractButton* up, QAbstractButton* down,
                                 QObject* parent)
    : QObject(parent)
    , list(list)
{
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setDragDropMode(QAbstractItemView::InternalMove);
    list->setDefaultDropAction(Qt::MoveAction);
    connect(up, &QAbstractButton::clicked, this, [this] { MoveSelected(-1); });
    connect(down, &QAbstractButton::clicked, this, [this] { MoveSelected(1); });
    connect(list, &QListWidget::itemChanged, this, [this] {
        if (!filling)
            Q_EMIT Changed();
    });
    // Drags arrive as rowsMoved; the Up and Down buttons take and reinsert the row instead, so
    // MoveSelected emits Changed itself.
    connect(list->model(), &QAbstractItemModel::rowsMoved, this, [this] {
        if (!filling)
            Q_EMIT Changed();
    });
}

void ReorderableList::Fill(const QList<QPair<QString, bool>>& items, const QList<QVariant>& data)
{
    // Setting flags and ticks on an item in the list fires itemChanged, which must not count as a
    // user's edit here.
    filling = true;
    list->clear();
    for (int i = 0; i < items.size(); ++i) {
        auto* item = new QListWidgetItem(items[i].first, list);
        // Without ItemIsDropEnabled an entry cannot be dropped onto another, only between rows.
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable |
                       Qt::ItemIsDragEnabled);
        item->setCheckState(items[i].second ? Qt::Checked : Qt::Unchecked);
        // The data list may be shorter than items; the remaining entries get no user data.
        if (i < data.size())
            item->setData(Qt::UserRole, data[i]);
    }
    filling = false;
}

QList<QPair<QString, bool>> ReorderableList::Items() const
{
    QList<QPair<QString, bool>> items;
    for (int i = 0; i < list->count(); ++i)
        items.append({list->item(i)->text(), list->item(i)->checkState() == Qt::Checked});
    return items;
}

QList<QVariant> ReorderableList::Data() const
{
    QList<QVariant> data;
    for (int i = 0; i < list->count(); ++i)
        data.append(list->item(i)->data(Qt::UserRole));
    return data;
}

void ReorderableList::MoveSelected(int step)
{
    const int row = list->currentRow();
    const int other = row + step;
    // With no current row, row is -1 and a step of 1 gives 0, so row needs its own test.
    if (row < 0 || other < 0 || other >= list->count())
        return;
    // takeItem hands over ownership and insertItem gives it back, with the tick and user data
    // intact.
    QListWidgetItem* item = list->takeItem(row);
    list->insertItem(other, item);
    list->setCurrentRow(other);
    Q_EMIT Changed();
}

ColorSwatch::ColorSwatch(QPushButton* button, const ModalRunner& runner, ShownColor shown,
                         QObject* parent)
    : QObject(parent)
    , button(button)
    , runner(runner)
    , shown(std::move(shown))
{
    connect(button, &QPushButton::clicked, this, &ColorSwatch::Choose);
}

void ColorSwatch::SetValue(int bgr)
{
    value = bgr;
    const QSize size(28, 14);
    QPixmap chip(size);
    chip.fill(Shown());
    QPainter p(&chip);
    p.setPen(button->palette().color(QPalette::WindowText));
    // A one-pixel outline reaches one pixel past its rectangle, so 27 by 13 fits the 28 by 14
    // chip.
    p.drawRect(QRect(QPoint(0, 0), size - QSize(1, 1)));
    // Painting must end before the pixmap is used for the icon.
    p.end();
    button->setIcon(QIcon(chip));
    button->setIconSize(size);
}

QColor ColorSwatch::Shown() const
{
    return shown ? shown(value, button->palette())
                 : ColorFromWindowsValue(value, button->palette());
}

void ColorSwatch::Choose()
{
    QColorDialog dialog(Shown(), button->window());
    if (ExecModal(runner, dialog) != QDialog::Accepted)
        return;
    const QColor c =
        dialog.selectedColor().isValid() ? dialog.selectedColor() : dialog.currentColor();
    // Packs red lowest: red 255, green 128, blue 0 becomes 0x0080FF.
    SetValue(c.red() | (c.green() << 8) | (c.blue() << 16));
}
