/*
 * Edits the toolbar's entries and its look: `entries` keeps their order and ticks, `checks` the
 * boolean settings. Either kind of change sets `changed`, which decides whether WriteFiles writes
 * the order file; the check boxes are saved afterwards by SaveOptions. `loaded` keeps the list as
 * it was at opening, so that UndoFiles can write it back.
 */
#include "preferences/ui/toolbar_page.h"

#include "base/language.h"
#include "base/message_ids.h"
#include "base/prompts.h"
#include "settings/keys.h"
#include "settings/settings_store.h"
#include "shell/ui/toolbar.h"
#include "store/workspace.h"
#include "ui_toolbar_page.h"

#include <QListWidget>

namespace {
// The picture of an order-file line, for the list.
QIcon LinePicture(const QString& text)
{
    // A negative index means the text belongs to no toolbar entry; such a line gets an empty icon.
    const int entry = ToolbarEntryOfLine(text);
    return entry < 0 ? QIcon() : ToolbarPicture(ToolbarEntries()[size_t(entry)].imageIndex);
}
}  // namespace

ToolbarPage::ToolbarPage(NameEditContext& context, QWidget* parent)
    : QWidget(parent)
    , ui(std::make_unique<Ui::ToolbarPage>())
    , context(context)
{
    ui->setupUi(this);
    checks = {{ui->cbToolbarWrap, keys::ToolbarWrap, false},
              {ui->cbToolbarFlat, keys::ToolbarFlat, true},
              {ui->cbToolbarCaptions, keys::ToolbarCaptions, true},
              {ui->cbSmallFont, keys::ToolbarSmallFont, true}};
    entries = new ReorderableList(ui->List, ui->btnMoveUp, ui->btnMoveDown, this);
    connect(entries, &ReorderableList::Changed, this, [this] { changed = true; });
    for (const CheckSetting& c : std::as_const(checks))
        connect(c.box, &QCheckBox::toggled, this, [this] { changed = true; });
    connect(ui->btnToolbarReset, &QPushButton::clicked, this, &ToolbarPage::resetToolbar);
}

ToolbarPage::~ToolbarPage() = default;

void ToolbarPage::Retranslate()
{
    ui->retranslateUi(this);
}

void ToolbarPage::Fill(const ToolbarList& list)
{
    QList<QPair<QString, bool>> items;
    for (const ToolbarItem& item : list)
        items.append({item.text, item.checked});
    entries->Fill(items);
    // Fill takes texts and ticks only, so the pictures are added to the rows it has just made.
    for (int i = 0; i < ui->List->count(); ++i)
        ui->List->item(i)->setIcon(LinePicture(ui->List->item(i)->text()));
}

ToolbarList ToolbarPage::List() const
{
    ToolbarList list;
    for (const auto& [text, checked] : entries->Items())
        list.append({text, checked});
    return list;
}

void ToolbarPage::LoadOptions(const SettingsStore& store)
{
    LoadChecks(checks, store);
    loaded.clear();
    LoadToolbarList(store, loaded);
    Fill(loaded);
    // Must come last: LoadChecks may toggle boxes, and a toggle sets `changed`.
    changed = false;
}

void ToolbarPage::SaveOptions(SettingsStore& store)
{
    SaveChecks(checks, store);
}

bool ToolbarPage::WriteFiles()
{
    // A toggled check box counts as well, so the order file is then written even when the order is
    // the same.
    if (!changed)
        return true;
    QString error;
    written = SaveToolbarList(context.ws.Store(), List(), &error);
    if (written)
        return true;
    // The new order stays in the dialog: OK tries again, Cancel drops it.
    context.prompts.Tell(BoxKind::Error, MessageText(msg::ToolbarNotSetUp) +
                                             (error.isEmpty() ? QString() : u'\n' + error));
    return false;
}

void ToolbarPage::UndoFiles()
{
    if (!written)
        return;
    QString error;
    SaveToolbarList(context.ws.Store(), loaded, &error);
    written = false;
}

void ToolbarPage::SetDefaults()
{
    // A box that flips sets `changed` through its toggled signal. The order is left alone; it has
    // its own reset button.
    DefaultChecks(checks);
}

void ToolbarPage::resetToolbar()
{
    ToolbarList list;
    ResetToolbarList(list);
    Fill(list);
    // Set by hand, because refilling the list does not report a change.
    changed = true;
}
