/*
 * Loads the list's marks, font and optional columns into controls and writes them back on save.
 * The font is kept in a member, because the form shows only a description of it, and the columns
 * sit in a ReorderableList whose row order becomes the stored order. LoadOptions has to run before
 * SaveOptions, which writes the whole column list and would otherwise replace the stored one with
 * rows never read from it.
 */
#include "preferences/ui/display_page.h"

#include "preferences/option_rules.h"
#include "settings/keys.h"
#include "settings/settings_store.h"
#include "tasklist/column_layout.h"
#include "tasklist/ui/view_look.h"
#include "ui_display_page.h"

#include <QFontDialog>

DisplayPage::DisplayPage(NameEditContext& context, QWidget* parent)
    : QWidget(parent)
    , ui(std::make_unique<Ui::DisplayPage>())
    , context(context)
{
    ui->setupUi(this);
    checks = {{ui->chkAutosize, keys::Autosize, true},
              {ui->cbDisplaySortMarks, keys::DisplaySortMarks, true},
              {ui->cbNotes, keys::NotesMarks, true},
              {ui->chkVertical, keys::VerticalLines, true},
              {ui->chkHoriz, keys::HorizLines, true}};
    // The first two columns are always shown, in their place.
    for (QCheckBox* fixed : {ui->cbFixedCompleted, ui->cbFixedTaskName}) {
        fixed->setChecked(true);
        fixed->setEnabled(false);
    }
    columns = new ReorderableList(ui->ColList, ui->btnUp, ui->btnDown, this);
    // Ticks, drags and the Up and Down buttons raise Changed; filling the list does not.
    connect(columns, &ReorderableList::Changed, this, [this] { columnsChanged = true; });
    connect(ui->btnFont, &QPushButton::clicked, this, &DisplayPage::chooseFont);
}

DisplayPage::~DisplayPage() = default;

void DisplayPage::Retranslate()
{
    ui->retranslateUi(this);
    // Runs after retranslateUi so that a form text set on Panel1 does not replace the description.
    ShowFontDescription();
}

void DisplayPage::FillColumns(const QList<ColumnListItem>& items)
{
    QList<QPair<QString, bool>> entries;
    QList<QVariant> kinds;
    for (const ColumnListItem& item : items) {
        // A number that is no known column kind gets the caption for None, but kinds keeps the
        // number itself, so saving writes it back unchanged.
        entries.append({ColumnCaption(ColumnKindFromNumber(item.kind).value_or(ColumnKind::None)),
                        item.visible});
        kinds.append(item.kind);
    }
    columns->Fill(entries, kinds);
}

void DisplayPage::LoadOptions(const SettingsStore& store)
{
    LoadChecks(checks, store);
    font = {store.Read(keys::FontName), store.Read(keys::FontSize), store.Read(keys::FontHeight),
            store.Read(keys::FontBold), store.Read(keys::FontItalic)};
    ShowFontDescription();
    FillColumns(LoadColumnList(store));
    columnsChanged = false;
}

void DisplayPage::SaveOptions(SettingsStore& store)
{
    SaveChecks(checks, store);
    store.Write(keys::FontName, font.name);
    store.Write(keys::FontSize, font.size);
    store.Write(keys::FontHeight, font.height);
    store.Write(keys::FontBold, font.bold);
    store.Write(keys::FontItalic, font.italic);
    QList<ColumnListItem> list;
    const QList<QPair<QString, bool>> items = columns->Items();
    // Both lists come from the same rows, so index i pairs a column's number with its tick; the
    // captions are not stored.
    const QList<QVariant> kinds = columns->Data();
    for (int i = 0; i < items.size(); ++i)
        list.append({kinds[i].toInt(), items[i].second});
    SaveColumnList(store, list);
}

// Puts the check boxes and the font back but leaves the column order and ticks as they are.
void DisplayPage::SetDefaults()
{
    DefaultChecks(checks);
    font = {QStringLiteral("MS Sans Serif"), 8, -11, false, false};
    ShowFontDescription();
}

void DisplayPage::ShowFontDescription()
{
    // The font the list draws: the stored default stands for the desktop's general font.
    const QFont shown = ViewFont(font.name, font.size, font.bold, font.italic);
    // pointSize is -1 for a font sized in pixels; the stored size is shown then.
    const int size = shown.pointSize() > 0 ? shown.pointSize() : font.size;
    ui->Panel1->setText(FontDescription(shown.family(), size, font.bold, font.italic));
}

// Accepting changes only the font member, which reaches the store in SaveOptions; cancelling
// changes nothing.
void DisplayPage::chooseFont()
{
    QFontDialog dialog(ViewFont(font.name, font.size, font.bold, font.italic), this);
    if (ExecModal(context.runDialog, dialog) != QDialog::Accepted)
        return;
    const QFont chosen =
        dialog.selectedFont().family().isEmpty() ? dialog.currentFont() : dialog.selectedFont();
    font.name = chosen.family();
    // Sizes are kept as whole points of at least 1: 9.6 becomes 10, and the -1 of a pixel-sized
    // font becomes 1.
    font.size = std::max(1, qRound(chosen.pointSizeF()));
    font.height = FontHeightForSize(font.size);
    font.bold = chosen.bold();
    font.italic = chosen.italic();
    ShowFontDescription();
}
