/*
 * Edits a sort order of up to three levels and hands it back through arrays of its own. The
 * constructor loads the boxes from the given SortState, and clearing a key clears the keys below
 * it. accept() refuses a repeated key, then copies the boxes into the arrays, which otherwise keep
 * their defaults of no key and ascending.
 */
#include "tasklist/ui/sort_dialog.h"

#include "base/language.h"
#include "base/message_ids.h"
#include "base/prompts.h"
#include "base/ui/form_translation.h"
#include "base/ui/help_window.h"
#include "settings/keys.h"
#include "settings/settings_store.h"
#include "settings/ui/form_placement.h"
#include "store/workspace.h"
#include "tasklist/column_layout.h"
#include "ui_sort_dialog.h"

namespace {
constexpr int NoneItem = 0;  // "[None]"; item index = key + 1
constexpr int AscendingItem = 0;
}  // namespace

SortDialog::SortDialog(SettingsStore& store, const SortState& sort, Prompts& prompts,
                       QWidget* parent)
    : QDialog(parent)
    , ui(std::make_unique<Ui::SortDialog>())
    , prompts(prompts)
{
    ui->setupUi(this);
    TranslateForm(this, [this] { ui->retranslateUi(this); });
    new FormPlacement(this, store, QString::fromLatin1(keys::forms::SortForm));
    QComboBox* const keyBoxes[3] = {ui->cbPrimKey, ui->cbSecKey, ui->cbTerKey};
    QComboBox* const dirBoxes[3] = {ui->cbPrimDir, ui->cbSecDir, ui->cbTerDir};
    for (int level = 0; level < 3; ++level) {
        const ColumnKind key = sort.Keys[level];
        // Item 0 is "[None]", so a column numbered 4 sits at index 5, and accept() takes the 1 off
        // again.
        keyBoxes[level]->setCurrentIndex(IsColumnKind(key) ? KindNumber(key) + 1 : NoneItem);
        dirBoxes[level]->setCurrentIndex(sort.Ascending[level] ? AscendingItem : 1);
    }
    // Connected once the boxes are filled, so loading the given order does not set off the
    // clearing of lower levels.
    connect(ui->cbPrimKey, &QComboBox::currentIndexChanged, this, &SortDialog::followPrimaryKey);
    connect(ui->cbSecKey, &QComboBox::currentIndexChanged, this, &SortDialog::followSecondaryKey);
    connect(ui->btnSort, &QPushButton::clicked, this, &SortDialog::accept);
    connect(ui->btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(ui->btnHelp, &QPushButton::clicked, this, &SortDialog::showHelp);
}

SortDialog::~SortDialog() = default;

void SortDialog::followPrimaryKey()
{
    if (ui->cbPrimKey->currentIndex() == NoneItem) {
        // The third box is cleared explicitly as well: if the second is already at none, its index
        // does not change and followSecondaryKey gets no signal.
        ui->cbSecKey->setCurrentIndex(NoneItem);
        ui->cbTerKey->setCurrentIndex(NoneItem);
    }
}

void SortDialog::followSecondaryKey()
{
    if (ui->cbSecKey->currentIndex() == NoneItem)
        ui->cbTerKey->setCurrentIndex(NoneItem);
}

void SortDialog::accept()
{
    const int prim = ui->cbPrimKey->currentIndex();
    const int sec = ui->cbSecKey->currentIndex();
    const int ter = ui->cbTerKey->currentIndex();
    // Two empty levels do not count as a repeat: indexes 3, 0, 0 pass, while 3, 3, 0 are refused.
    auto same = [](int a, int b) { return a == b && a != NoneItem; };
    if (same(prim, sec) || same(prim, ter) || same(ter, sec)) {
        prompts.Tell(BoxKind::Warning, MessageText(msg::SameSortKeyTwice));
        return;
    }
    // A lower key can be picked while the one above is none, which sends no signal from the upper
    // box. Running the rules again closes such gaps: 2, 0, 5 becomes 2, 0, 0.
    followPrimaryKey();
    followSecondaryKey();
    QComboBox* const keyBoxes[3] = {ui->cbPrimKey, ui->cbSecKey, ui->cbTerKey};
    QComboBox* const dirBoxes[3] = {ui->cbPrimDir, ui->cbSecDir, ui->cbTerDir};
    for (int level = 0; level < 3; ++level) {
        keys[level] = SortKeyFromNumber(keyBoxes[level]->currentIndex() - 1);
        ascending[level] = dirBoxes[level]->currentIndex() == AscendingItem;
    }
    QDialog::accept();
}

void SortDialog::showHelp()
{
    Help::ShowTopic(QStringLiteral("Sort"));
}
