/*
 * Edits one list of names in memory and shows it as a check list with a single tick for the
 * default. LoadList reads the file and must come before LoadOptions, because the stored default is
 * a position in the loaded names. Adding, renaming and deleting change names and rebuild the
 * widget through Fill; renames and deletions are also queued in the shared context for the tasks
 * and kept in history for CurrentName. The file and the settings are written by separate calls,
 * and both must reflect the same names for the position to fit.
 */
#include "preferences/ui/name_list_editor.h"

#include "base/language.h"
#include "base/message_ids.h"
#include "base/prompts.h"
#include "editing/ui/name_entry_dialog.h"
#include "settings/keys.h"
#include "settings/settings_store.h"
#include "store/data_files.h"
#include "store/task_fields.h"
#include "store/workspace.h"

#include <QApplication>
#include <QCheckBox>
#include <QListWidget>
#include <QPainter>
#include <QStyledItemDelegate>

namespace {
// Draws the tick of an entry as a radio button: the list holds at most one.
class RadioTickDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // Lets the style draw the whole entry with an unticked box, then paints over that box and puts
    // a radio button in the same rectangle.
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override
    {
        QStyleOptionViewItem item = option;
        initStyleOption(&item, index);
        const QWidget* widget = item.widget;
        QStyle* style = widget ? widget->style() : QApplication::style();
        const bool checkable = item.features & QStyleOptionViewItem::HasCheckIndicator;
        const QRect indicator =
            style->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &item, widget);
        const Qt::CheckState state = item.checkState;
        // The style lays the entry out as usual; only the indicator is drawn differently.
        item.checkState = Qt::Unchecked;
        style->drawControl(QStyle::CE_ItemViewItem, &item, painter, widget);
        if (!checkable)
            return;
        QStyleOptionButton radio;
        radio.rect = indicator;
        // Only these two flags are taken over, so selection and hover are not passed to the radio
        // button.
        radio.state = item.state & (QStyle::State_Enabled | QStyle::State_Active);
        radio.state |= state == Qt::Checked ? QStyle::State_On : QStyle::State_Off;
        radio.palette = item.palette;
        painter->save();
        // Cover the box the style drew with the entry's own background.
        const QBrush background =
            (item.state & QStyle::State_Selected)         ? item.palette.brush(QPalette::Highlight)
            : item.backgroundBrush.style() != Qt::NoBrush ? item.backgroundBrush
                                                          : item.palette.brush(QPalette::Base);
        painter->fillRect(indicator, background);
        style->drawPrimitive(QStyle::PE_IndicatorRadioButton, &radio, painter, widget);
        painter->restore();
    }
};

QString S(const char* text)
{
    return QString::fromLatin1(text);
}
}  // namespace

NameListKind ProjectsKind()
{
    // The values are positional: caption word before question word, default position before the
    // no-default switch.
    return {TaskField::Project, 951, 952, DataFile::Projects, keys::DefaultProject,
            keys::NoDefProject};
}

NameListKind AssigneesKind()
{
    return {TaskField::Assignee, 953, 954, DataFile::Assignees, keys::DefaultAssignee,
            keys::NoDefAssignee};
}

NameListEditor::NameListEditor(const NameListKind& kind, QListWidget* list, QCheckBox* noDefault,
                               NameEditContext& context, QObject* parent)
    : QObject(parent)
    , kind(kind)
    , list(list)
    , noDefault(noDefault)
    , context(context)
{
    // setItemDelegate does not take ownership; the list, as parent, deletes the delegate.
    list->setItemDelegate(new RadioTickDelegate(list));
    // itemChanged also fires for changes made by code, which is why Fill and ItemChanged raise
    // filling around theirs.
    connect(list, &QListWidget::itemChanged, this, &NameListEditor::ItemChanged);
}

void NameListEditor::LoadList()
{
    names.Clear();
    ReadNameListFile(DataFilePath(context.ws, kind.file), names);
    // Later edits do not touch this copy, so WriteLoadedFile can restore the file.
    loaded = names;
    ticked.clear();
    Fill(QString());
}

// Rebuilds the widget from names and ticked, and makes the entry called select the current one.
// Callers update names and ticked first.
void NameListEditor::Fill(const QString& select)
{
    filling = true;
    list->clear();
    for (const QString& name : names.Names()) {
        auto* item = new QListWidgetItem(name, list);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        item->setCheckState(name == ticked ? Qt::Checked : Qt::Unchecked);
        if (name == select)
            list->setCurrentItem(item);
    }
    filling = false;
}

// With Home ticked, ticking Work makes Work the default and the loop clears Home. Unticking Home
// passes both tests and the loop ticks it again, so a click cannot remove the default.
void NameListEditor::ItemChanged(QListWidgetItem* item)
{
    if (filling)
        return;
    const QString name = item->text();
    if (item->checkState() == Qt::Checked) {
        if (name == ticked)
            return;
        ticked = name;
        changed = true;
    } else if (name != ticked) {
        return;
    }
    // Radio ticks: the ticked entry stays ticked, every other one is cleared.
    filling = true;
    for (int i = 0; i < list->count(); ++i)
        list->item(i)->setCheckState(list->item(i)->text() == ticked ? Qt::Checked : Qt::Unchecked);
    filling = false;
}

void NameListEditor::LoadOptions(const SettingsStore& store)
{
    const QString section = S(kind.defaultKey.section);
    const QString value = S(kind.defaultKey.name);
    int index = kind.defaultKey.def;
    if (store.HasValue(section, value) &&
        !SettingsStore::ParseInteger(store.ReadString(section, value, QString()), index))
        index = 0;  // an unreadable position ticks the first entry
    // Positions count from 0: of three names, 2 ticks the last, while -1 or 3 ticks none.
    ticked = index >= 0 && index < names.Count() ? names.At(index) : QString();
    noDefault->setChecked(store.Read(kind.noDefaultKey));
    Fill(SelectedName());
}

void NameListEditor::SaveOptions(SettingsStore& store) const
{
    store.Write(kind.noDefaultKey, noDefault->isChecked());
    // The position is looked up at save time, since adding a name that sorts earlier moves the
    // default, for example from 2 to 3.
    store.Write(kind.defaultKey, ticked.isEmpty() ? -1 : names.IndexOf(ticked));
}

bool NameListEditor::WriteFile(QString* error) const
{
    return WriteNameListFile(DataFilePath(context.ws, kind.file), names.Names(), error);
}

bool NameListEditor::WriteLoadedFile(QString* error) const
{
    return WriteNameListFile(DataFilePath(context.ws, kind.file), loaded.Names(), error);
}

QString NameListEditor::SelectedName() const
{
    const QListWidgetItem* item = list->currentItem();
    // A current entry need not be selected, so both are checked before it counts.
    return item && item->isSelected() ? item->text() : QString();
}

// The accepted flag tells a cancelled dialog from one that returned a name; the result is empty on
// cancel.
QString NameListEditor::AskName(const QString& caption, const QString& name, bool& accepted)
{
    NameEntryDialog dialog(context.prompts, context.owner);
    dialog.setWindowTitle(caption);
    dialog.SetName(name);
    accepted = ExecModal(context.runDialog, dialog) == QDialog::Accepted;
    return accepted ? dialog.Name() : QString();
}

void NameListEditor::AddNameEntry()
{
    // Set before the dialog opens, so Changed() is true even after a cancel or a refused name.
    changed = true;
    bool accepted = false;
    const QString name =
        AskName(MessageText(kind.captionWord) + MessageText(msg::NewCaption), QString(), accepted);
    if (!accepted)
        return;
    if (names.Contains(name)) {
        context.prompts.Ask(BoxKind::Warning, Buttons::Ok, name + MessageText(msg::AlreadyInList2));
        return;
    }
    names.Add(name);
    Fill(name);
}

void NameListEditor::RenameNameEntry()
{
    changed = true;
    const QString old = SelectedName();
    if (old.isEmpty()) {
        context.prompts.Ask(BoxKind::Information, Buttons::Ok,
                            MessageText(msg::NothingToRename) + u'\n' +
                                MessageText(msg::ChooseEntryFrom) + MessageText(kind.captionWord) +
                                MessageText(msg::ListFirst));
        return;
    }
    bool accepted = false;
    const QString name =
        AskName(MessageText(kind.captionWord) + MessageText(msg::RenameCaption), old, accepted);
    if (!accepted)
        return;
    // The old name is still in the list here, so accepting it unchanged also ends in this warning.
    if (names.Contains(name)) {
        context.prompts.Ask(BoxKind::Warning, Buttons::Ok,
                            name + MessageText(msg::AlreadyInList) + u'\n' +
                                MessageText(msg::ChooseAnotherName));
        return;
    }
    // Queued in the order made, so that Home to House and then House to Flat can be applied one
    // after the other.
    context.nameEdits.push_back({kind.field, old, name});
    names.Remove(old);
    names.Add(name);
    // The default follows its entry to the new name.
    if (ticked == old)
        ticked = name;
    history.append({old, name});
    Fill(name);
}

void NameListEditor::DeleteNameEntry()
{
    changed = true;
    const QString name = SelectedName();
    const QString word = MessageText(kind.questionWord);
    if (name.isEmpty()) {
        context.prompts.Ask(BoxKind::Information, Buttons::Ok,
                            MessageText(msg::NothingToDelete) + u'\n' +
                                MessageText(msg::ChooseTheKind) + word +
                                MessageText(msg::YouWantToDelete));
        return;
    }
    const QString question = MessageText(msg::ConfirmDeleteName) + word + u'?' + u'\n' +
                             MessageText(msg::TasksOfName) + word + MessageText(msg::DeletedAsWell);
    if (context.prompts.Ask(BoxKind::Confirmation, Buttons::YesNo, question) != Answer::Yes)
        return;
    // An empty new name marks a deletion.
    context.nameEdits.push_back({kind.field, name, QString()});
    names.Remove(name);
    // Without a ticked name SaveOptions stores -1.
    if (ticked == name)
        ticked.clear();
    history.append({name, QString()});
    Fill(QString());
}

// Follows the name through history in order: with Home to House and House to Flat, Home gives
// Flat. A deletion makes the result empty and later steps no longer match it; it then stays empty
// unless the list holds the original name again.
QString NameListEditor::CurrentName(const QString& name) const
{
    QString current = name;
    for (const auto& [from, to] : history) {
        if (!current.isEmpty() && current == from)
            current = to;
    }
    // A name deleted and added again is back.
    if (current.isEmpty() && names.IndexOf(name) >= 0)
        return name;
    return current;
}
