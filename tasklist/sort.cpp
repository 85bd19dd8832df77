#include "tasklist/sort.h"

#include "settings/form_placement.h"
#include "settings/keys.h"
#include "settings/settings_store.h"
#include "shell/form_translation.h"
#include "shell/help_window.h"
#include "shell/language.h"
#include "shell/message_ids.h"
#include "shell/prompts.h"
#include "store/workspace.h"
#include "tasklist/column_layout.h"
#include "ui_sort.h"

namespace {
constexpr int NoneItem = 0;  // "[None]"; item index = key + 1
constexpr int AscendingItem = 0;
}  // namespace

TfmSort::TfmSort(SettingsStore& store, const SortState& sort, Prompts& prompts, QWidget* parent)
    : QDialog(parent)
    , ui(std::make_unique<Ui::TfmSort>())
    , prompts(prompts)
{
    ui->setupUi(this);
    TranslateForm(this, [this] { ui->retranslateUi(this); });
    new FormPlacement(this, store, QString::fromLatin1(keys::forms::SortForm));
    QComboBox* const keyBoxes[3] = {ui->cbPrimKey, ui->cbSecKey, ui->cbTerKey};
    QComboBox* const dirBoxes[3] = {ui->cbPrimDir, ui->cbSecDir, ui->cbTerDir};
    for (int level = 0; level < 3; ++level) {
        const int key = sort.Keys[level];
        // An unused or out-of-range key is shown as "[None]".
        const bool known = key >= 0 && key < ColumnKind::Count;
        keyBoxes[level]->setCurrentIndex(known ? key + 1 : NoneItem);
        dirBoxes[level]->setCurrentIndex(sort.Ascending[level] ? AscendingItem : 1);
    }
    // Connected after the boxes are filled, so the change handlers do not clear lower levels while
    // the stored keys are being shown.
    connect(ui->cbPrimKey, &QComboBox::currentIndexChanged, this, &TfmSort::cbPrimKeyChange);
    connect(ui->cbSecKey, &QComboBox::currentIndexChanged, this, &TfmSort::cbSecKeyChange);
    connect(ui->btnSort, &QPushButton::clicked, this, &TfmSort::btnSortClick);
    connect(ui->btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(ui->btnHelp, &QPushButton::clicked, this, &TfmSort::btnHelpClick);
}

TfmSort::~TfmSort() = default;

void TfmSort::cbPrimKeyChange()
{
    if (ui->cbPrimKey->currentIndex() == NoneItem) {
        ui->cbSecKey->setCurrentIndex(NoneItem);
        ui->cbTerKey->setCurrentIndex(NoneItem);
    }
}

void TfmSort::cbSecKeyChange()
{
    // When cbPrimKeyChange clears the second key, the change signal leads here as well; clearing
    // the third key twice has no further effect.
    if (ui->cbSecKey->currentIndex() == NoneItem)
        ui->cbTerKey->setCurrentIndex(NoneItem);
}

void TfmSort::btnSortClick()
{
    const int prim = ui->cbPrimKey->currentIndex();
    const int sec = ui->cbSecKey->currentIndex();
    const int ter = ui->cbTerKey->currentIndex();
    auto same = [](int a, int b) { return a == b && a != NoneItem; };
    if (same(prim, sec) || same(prim, ter) || same(ter, sec)) {
        prompts.Tell(BoxKind::Warning, MessageText(msg::SameSortKeyTwice));
        return;
    }
    cbPrimKeyChange();
    cbSecKeyChange();
    QComboBox* const keyBoxes[3] = {ui->cbPrimKey, ui->cbSecKey, ui->cbTerKey};
    QComboBox* const dirBoxes[3] = {ui->cbPrimDir, ui->cbSecDir, ui->cbTerDir};
    for (int level = 0; level < 3; ++level) {
        keys[level] = keyBoxes[level]->currentIndex() - 1;
        ascending[level] = dirBoxes[level]->currentIndex() == AscendingItem;
    }
    accept();
}

void TfmSort::btnHelpClick()
{
    Help::ShowTopic(QStringLiteral("Sort"));
}
