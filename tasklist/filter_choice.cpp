/*
 * Turns a typed mask into check marks for a list of names, and carries the filter dialog's choices
 * to and from the settings store. CheckedByMask puts each item in turn to MatchesFilterMask.
 * Loading and saving share the same five keys and the same separator, so a change to either has to
 * be made on both sides.
 */
#include "tasklist/filter_choice.h"

#include "settings/keys.h"
#include "settings/settings_store.h"

#include <QLocale>

namespace {
constexpr QChar NameSeparator = u'\t';

QStringList SplitNames(const QString& text)
{
    // Splitting an empty text would give a list holding one empty name, so "nothing checked" is
    // caught first.
    return text.isEmpty() ? QStringList() : text.split(NameSeparator);
}
}  // namespace

bool MatchesFilterMask(const QString& item, const QString& mask)
{
    const QLocale locale;
    const QString text = locale.toLower(item);
    QString pattern = locale.toLower(mask);
    const qsizetype star = pattern.indexOf(u'*');
    if (star < 0)
        return text == pattern;
    // "Rep*x" leaves "rep", which begins "report"; a lone "*" leaves an empty pattern, which
    // begins every text.
    pattern.truncate(star);
    return text.startsWith(pattern);
}

QList<bool> CheckedByMask(const QStringList& items, const QString& mask)
{
    QList<bool> checked;
    if (mask.isEmpty() || items.isEmpty())
        return checked;
    checked.reserve(items.size());
    for (const QString& item : items)
        checked.append(MatchesFilterMask(item, mask));
    return checked;
}

FilterChoice LoadFilterDialogState(const SettingsStore& store)
{
    FilterChoice choice;
    choice.projectDontCare = store.Read(keys::FilterFormProjectDontCare);
    choice.assigneeDontCare = store.Read(keys::FilterFormAssigneeDontCare);
    choice.deadline = store.Read(keys::FilterFormDate);
    // A stored number outside the eight choices falls back to 0 instead of reaching the dialog.
    if (choice.deadline < 0 || choice.deadline > 7)
        choice.deadline = 0;
    choice.checkedProjects = SplitNames(store.Read(keys::FilterFormCheckedProjects));
    choice.checkedAssignees = SplitNames(store.Read(keys::FilterFormCheckedAssignees));
    return choice;
}

void SaveFilterDialogState(SettingsStore& store, const FilterChoice& choice)
{
    SettingsBatch batch(store);
    store.Write(keys::FilterFormProjectDontCare, choice.projectDontCare);
    store.Write(keys::FilterFormAssigneeDontCare, choice.assigneeDontCare);
    store.Write(keys::FilterFormDate, choice.deadline);
    store.Write(keys::FilterFormCheckedProjects, choice.checkedProjects.join(NameSeparator));
    store.Write(keys::FilterFormCheckedAssignees, choice.checkedAssignees.join(NameSeparator));
}
