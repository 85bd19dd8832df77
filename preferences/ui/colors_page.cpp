/*
 * Connects six colour swatches and two check boxes to their stored settings. The controls hold the
 * edited values between LoadOptions and SaveOptions, so choosing a colour or restoring the
 * defaults changes nothing in the store until SaveOptions runs. Colours travel as integers with
 * red in the lowest byte, the layout in which ColorSwatch packs a chosen colour.
 */
#include "preferences/ui/colors_page.h"

#include "settings/keys.h"
#include "settings/settings_store.h"
#include "tasklist/ui/view_look.h"
#include "ui_colors_page.h"

ColorsPage::ColorsPage(NameEditContext& context, QWidget* parent)
    : QWidget(parent)
    , ui(std::make_unique<Ui::ColorsPage>())
{
    ui->setupUi(this);
    // The text colours as the list draws them on its background.
    auto asListed = [](const auto& key) {
        // The inner lambda holds the key by reference, so the key must outlive the swatch; the
        // objects in keys have static storage and do.
        return [&key](int bgr, const QPalette& palette) {
            return ShownRowColor(key, bgr, palette,
                                 palette.color(QPalette::Active, QPalette::Base));
        };
    };
    low = new ColorSwatch(ui->panelLow, context.runDialog, asListed(keys::ColorLow), this);
    medium = new ColorSwatch(ui->panelMedium, context.runDialog, asListed(keys::ColorMedium), this);
    high = new ColorSwatch(ui->panelHigh, context.runDialog, asListed(keys::ColorHigh), this);
    overdue = new ColorSwatch(ui->panelNo, context.runDialog, asListed(keys::ColorNo), this);
    other =
        new ColorSwatch(ui->panelAdvanced, context.runDialog, asListed(keys::ColorAdvanced), this);
    // The empty function makes ColorSwatch convert the stored value without going through
    // ShownRowColor.
    cursor = new ColorSwatch(ui->panelCursor, context.runDialog, {}, this);
    // std::nullopt keeps cbCursor as the user left it when DefaultChecks runs, while cbColor goes
    // back to ticked.
    checks = {{ui->cbCursor, keys::DefaultCursor, std::nullopt},
              {ui->cbColor, keys::Overdue, true}};
}

ColorsPage::~ColorsPage() = default;

void ColorsPage::Retranslate()
{
    ui->retranslateUi(this);
}

void ColorsPage::LoadOptions(const SettingsStore& store)
{
    LoadChecks(checks, store);
    low->SetValue(store.Read(keys::ColorLow));
    medium->SetValue(store.Read(keys::ColorMedium));
    high->SetValue(store.Read(keys::ColorHigh));
    overdue->SetValue(store.Read(keys::ColorNo));
    other->SetValue(store.Read(keys::ColorAdvanced));
    cursor->SetValue(store.Read(keys::ColorCursor));
}

void ColorsPage::SaveOptions(SettingsStore& store)
{
    SaveChecks(checks, store);
    store.Write(keys::ColorLow, low->Value());
    store.Write(keys::ColorMedium, medium->Value());
    store.Write(keys::ColorHigh, high->Value());
    store.Write(keys::ColorNo, overdue->Value());
    store.Write(keys::ColorAdvanced, other->Value());
    store.Write(keys::ColorCursor, cursor->Value());
}

void ColorsPage::SetDefaults()
{
    DefaultChecks(checks);
    // Blue is the high byte, so 0xFF0000 is pure blue and 0x0000FF below is pure red.
    low->SetValue(0xFF0000);
    medium->SetValue(0x008000);
    high->SetValue(0x000080);
    overdue->SetValue(0x0000FF);
    other->SetValue(0x000000);
    cursor->SetValue(0x00FFFF);
}
