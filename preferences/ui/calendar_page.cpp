/*
 * Moves two combo box choices between the form and the settings. The stored value is the position
 * in the list, so reordering a box's entries would change what existing settings mean.
 */
#include "preferences/ui/calendar_page.h"

#include "settings/keys.h"
#include "settings/settings_store.h"
#include "ui_calendar_page.h"

#include <QComboBox>

namespace {
// A stored choice the list does not have shows the first one.
void Choose(QComboBox* box, int index)
{
    // In a box of two entries, a stored 5 or -1 selects entry 0, and the next save then writes
    // that 0.
    box->setCurrentIndex(index >= 0 && index < box->count() ? index : 0);
}
}  // namespace

CalendarPage::CalendarPage(QWidget* parent)
    : QWidget(parent)
    , ui(std::make_unique<Ui::CalendarPage>())
{
    ui->setupUi(this);
}

CalendarPage::~CalendarPage() = default;

void CalendarPage::Retranslate()
{
    ui->retranslateUi(this);
}

void CalendarPage::LoadOptions(const SettingsStore& store)
{
    Choose(ui->cbClick, store.Read(keys::CalendarClick));
    Choose(ui->cbWeek, store.Read(keys::WeekStart));
}

void CalendarPage::SaveOptions(SettingsStore& store)
{
    store.Write(keys::CalendarClick, ui->cbClick->currentIndex());
    store.Write(keys::WeekStart, ui->cbWeek->currentIndex());
}

void CalendarPage::SetDefaults()
{
    ui->cbClick->setCurrentIndex(0);
    ui->cbWeek->setCurrentIndex(0);
}
