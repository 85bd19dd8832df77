#include "base/language.h"
#include "base/message_ids.h"
#include "preferences/ui/options_dialog.h"
#include "settings/keys.h"
#include "settings/settings_store.h"
#include "shell/password.h"
#include "shell/toolbar_list.h"
#include "shell/ui/set_password_dialog.h"
#include "store/data_files.h"
#include "store/workspace.h"
#include "tasklist/ui/view_look.h"
#include "tests/support/app_fixture.h"
#include "tests/support/dialog_script.h"
#include "tests/support/widget_helpers.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QTest>

namespace {
struct Fixture : AppFixture {
    Workspace ws{store, clock};
    QStringList played;

    Fixture()
    {
        ws.DataPath = env.MakeFolder(QStringLiteral("dataset"));
        TestEnv::WriteFile(DataFilePath(ws, DataFile::Projects), "Garden\r\nHome\r\n");
        TestEnv::WriteFile(DataFilePath(ws, DataFile::Assignees), "Ann\r\n");
        store.Write(keys::ConfirmExit, true);
    }
    std::unique_ptr<OptionsDialog> Open()
    {
        auto options = std::make_unique<OptionsDialog>(ws, prompts);
        options->SetSoundPlayer([this](const QString& file) { played.append(file); });
        return options;
    }
    QByteArray Settings() const { return TestEnv::ReadFile(env.ConfigFile()); }
};

}  // namespace

class TestOptionsPages : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void defaultsThenCancelChangesNothing();
    void defaultsThenOkWritesTheListedValues();
    void readingRulesOfUnreadableValues();
    void rollOverOnCheckBox();
    void protectionOffRemovesThePassword();
    void failedOkStoresNothing_data();
    void failedOkStoresNothing();
    void setPasswordIsStoredAtOnce();
    void enablingRulesAndPlaySound();
    void columnListOrderAndVisibility();
    void toolbarPageMovesResetsAndWrites();
    void fontDescription();
    void defaultFontIsTheDesktops();
    void swatchesShowTheColoursTheListDraws();
};

void TestOptionsPages::defaultsThenCancelChangesNothing()
{
    Fixture f;
    f.store.Write(keys::RunMinimized, true);
    const QByteArray before = f.Settings();
    auto options = f.Open();
    f.prompts.QueueAnswer(Answer::Yes);
    Click(*options, "btnDefaults");
    QVERIFY(!FindWidget<QCheckBox>(options.get(), "checkRunMin")->isChecked());
    QVERIFY(!FindWidget<QCheckBox>(options.get(), "cbAskExit")->isChecked());
    Click(*options, "btnCancel");
    QCOMPARE(f.Settings(), before);
    QVERIFY(!QFile::exists(ToolbarOrderFilePath()));
}

void TestOptionsPages::defaultsThenOkWritesTheListedValues()
{
    Fixture f;
    // Values "Defaults" leaves alone keep what is stored.
    f.store.Write(keys::IconStyle, 0);
    f.store.Write(keys::StarIcon, false);
    f.store.Write(keys::DefaultDueDatePlus, 12);
    f.store.Write(keys::AlarmsSoundFile, QStringLiteral("/sounds/bell.wav"));
    f.store.Write(keys::WeekStart, 3);
    f.store.Write(keys::AlarmsRepeat, true);
    f.store.Write(keys::FontName, QStringLiteral("DejaVu Sans"));
    f.store.Write(keys::FontBold, true);
    f.store.Write(keys::RollOverOnCheck, true);
    auto options = f.Open();
    f.prompts.QueueAnswer(Answer::No);
    Click(*options, "btnDefaults");  // refused: nothing changes
    QVERIFY(FindWidget<QCheckBox>(options.get(), "cbAskExit")->isChecked());
    f.prompts.QueueAnswer(Answer::Yes);
    Click(*options, "btnDefaults");
    Click(*options, "btnOK");

    QCOMPARE(f.store.Read(keys::ConfirmExit), false);
    QCOMPARE(f.store.Read(keys::ConfirmTaskDeletion), true);
    QCOMPARE(f.store.ReadString(QStringLiteral("Colors"), QStringLiteral("Low"), QString()),
             QStringLiteral("$000FF0000"));
    QCOMPARE(f.store.ReadString(QStringLiteral("Colors"), QStringLiteral("High"), QString()),
             QStringLiteral("$000000080"));
    QCOMPARE(f.store.ReadString(QStringLiteral("Colors"), QStringLiteral("Cursor"), QString()),
             QStringLiteral("$00000FFFF"));
    QCOMPARE(f.store.Read(keys::FontName), QStringLiteral("MS Sans Serif"));
    QCOMPARE(f.store.Read(keys::FontSize), 8);
    QCOMPARE(f.store.Read(keys::FontHeight), -11);
    QCOMPARE(f.store.Read(keys::FontBold), false);
    QCOMPARE(f.store.Read(keys::DefaultPriority), 1);
    QCOMPARE(f.store.Read(keys::DefaultDueDate), 0);
    QCOMPARE(f.store.Read(keys::RollOverOnCheck), false);
    QCOMPARE(f.store.Read(keys::WeekStart), 0);
    QCOMPARE(f.store.Read(keys::AlarmsEnabled), true);
    QCOMPARE(f.store.Read(keys::AlarmsRepeat), false);
    QCOMPARE(f.store.Read(keys::ToolbarWrap), false);
    QCOMPARE(f.store.Read(keys::ToolbarSmallFont), true);
    // Left as they were.
    QCOMPARE(f.store.Read(keys::IconStyle), 0);
    QCOMPARE(f.store.Read(keys::StarIcon), false);
    QCOMPARE(f.store.Read(keys::DefaultDueDatePlus), 12);
    QCOMPARE(f.store.Read(keys::AlarmsSoundFile), QStringLiteral("/sounds/bell.wav"));
}

void TestOptionsPages::readingRulesOfUnreadableValues()
{
    Fixture f;
    f.store.WriteString(QStringLiteral("Icon"), QStringLiteral("IconStyle"), QStringLiteral("x"));
    f.store.WriteString(QStringLiteral("Defaults"), QStringLiteral("Due date"),
                        QStringLiteral("7"));
    f.store.Write(keys::CalendarClick, 9);
    auto options = f.Open();
    QVERIFY(FindWidget<QRadioButton>(options.get(), "rbDateIcon")->isChecked());
    QVERIFY(FindWidget<QRadioButton>(options.get(), "rbNoDate")->isChecked());
    QCOMPARE(FindWidget<QComboBox>(options.get(), "cbClick")->currentIndex(), 0);
    Click(*options, "btnOK");
    QCOMPARE(f.store.Read(keys::IconStyle), 1);
    QCOMPARE(f.store.Read(keys::DefaultDueDate), 2);
}

void TestOptionsPages::rollOverOnCheckBox()
{
    Fixture f;
    QVERIFY(!f.store.Read(keys::RollOverOnCheck));  // off unless chosen
    for (const bool on : {true, false}) {
        auto options = f.Open();
        auto* box = FindWidget<QCheckBox>(options.get(), "cbRollOverOnCheck");
        QCOMPARE(box->isChecked(), !on);
        box->setChecked(on);
        Click(*options, "btnOK");
        QCOMPARE(f.store.ReadString(QStringLiteral("Editing"), QStringLiteral("RollOverOnCheck"),
                                    QString()),
                 on ? QStringLiteral("1") : QStringLiteral("0"));
    }
}

void TestOptionsPages::protectionOffRemovesThePassword()
{
    Fixture f;
    f.store.Write(keys::MoreInfo, true);
    f.store.Write(keys::Item0, QStringLiteral("stored"));
    auto options = f.Open();
    auto* protect = FindWidget<QCheckBox>(options.get(), "CheckBox4");
    QVERIFY(protect->isChecked());
    protect->setChecked(false);
    Click(*options, "btnOK");
    QCOMPARE(f.store.Read(keys::MoreInfo), false);
    QCOMPARE(f.store.Read(keys::Item0), QString());
}

void TestOptionsPages::failedOkStoresNothing_data()
{
    QTest::addColumn<bool>("toolbarFile");  // else the projects file cannot be written
    QTest::newRow("toolbar order file") << true;
    QTest::newRow("projects file, after the toolbar's") << false;
}

void TestOptionsPages::failedOkStoresNothing()
{
    QFETCH(bool, toolbarFile);
    Fixture f;
    f.store.Write(keys::MoreInfo, true);
    f.store.Write(keys::Item0, QStringLiteral("stored"));
    const QString projects = DataFilePath(f.ws, DataFile::Projects);
    const QByteArray projectsBefore = TestEnv::ReadFile(projects);
    ToolbarList toolbarBefore;
    LoadToolbarList(f.store, toolbarBefore);
    auto options = f.Open();
    // A folder in the file's place: no write can replace it, not even as root.
    const QString blocked = toolbarFile ? ToolbarOrderFilePath() : projects;
    QFile::remove(blocked);
    QVERIFY(QDir().mkpath(blocked));
    options->SetDialogRunner([](QDialog& d) {
        FindWidget<QLineEdit>(&d, "editName")->setText(QStringLiteral("Shed"));
        Click(d, "btnOK");
        return d.result();
    });
    FindWidget<QCheckBox>(options.get(), "CheckBox4")->setChecked(false);
    FindWidget<QCheckBox>(options.get(), "cbAskExit")->setChecked(false);
    FindWidget<QListWidget>(options.get(), "List")->setCurrentRow(2);
    Click(*options, "btnMoveUp");
    Click(*options, "btnNewProject");
    Click(*options, "btnOK");
    QCOMPARE(f.prompts.messages.size(), 1);
    QVERIFY(f.prompts.messages[0].startsWith(
        MessageText(toolbarFile ? msg::ToolbarNotSetUp : msg::NameListsNotSaved)));
    QVERIFY(options->result() != QDialog::Accepted);

    // Nothing of the dialog is stored: not the settings, nor the file that could be written.
    auto unchanged = [&] {
        QCOMPARE(f.store.Read(keys::MoreInfo), true);
        QCOMPARE(f.store.Read(keys::Item0), QStringLiteral("stored"));
        QCOMPARE(f.store.Read(keys::ConfirmExit), true);
        ToolbarList toolbar;
        LoadToolbarList(f.store, toolbar);
        QCOMPARE(toolbar, toolbarBefore);
        if (toolbarFile)
            QCOMPARE(TestEnv::ReadFile(projects), projectsBefore);
    };
    unchanged();
    if (QTest::currentTestFailed())
        return;

    // The changes stay in the dialog: once the file can be written, OK stores them all.
    QVERIFY(QDir(blocked).removeRecursively());
    if (!toolbarFile)
        TestEnv::WriteFile(projects, projectsBefore);
    Click(*options, "btnOK");
    QCOMPARE(options->result(), int(QDialog::Accepted));
    QCOMPARE(f.store.Read(keys::Item0), QString());
    QCOMPARE(f.store.Read(keys::ConfirmExit), false);
    QVERIFY(TestEnv::ReadFile(ToolbarOrderFilePath())
                .startsWith("File-Save data\r\nFile-Purge tasks to log\r\n"));
    QCOMPARE(TestEnv::ReadFile(projects), QByteArray("Garden\r\nHome\r\nShed\r\n"));
}

void TestOptionsPages::setPasswordIsStoredAtOnce()
{
    Fixture f;
    f.store.Write(keys::MoreInfo, true);
    auto options = f.Open();
    bool oldEnabled = true;
    options->SetDialogRunner([&](QDialog& d) {
        oldEnabled = FindWidget<QLineEdit>(&d, "edOld")->isEnabled();
        FindWidget<QLineEdit>(&d, "edNew")->setText(QStringLiteral("hunter2"));
        FindWidget<QLineEdit>(&d, "edConfirm")->setText(QStringLiteral("hunter2"));
        Click(d, "btnOK");
        return d.result();
    });
    Click(*options, "btnPassword");
    QVERIFY(!oldEnabled);  // none stored yet
    Click(*options, "btnCancel");
    QVERIFY(VerifyPassword(QStringLiteral("hunter2"), f.store.Read(keys::Item0)));
}

void TestOptionsPages::enablingRulesAndPlaySound()
{
    Fixture f;
    f.store.Write(keys::MoreInfo, false);
    f.store.Write(keys::AlarmsEnabled, false);
    auto options = f.Open();
    auto* form = options.get();
    QVERIFY(!FindWidget<QPushButton>(form, "btnPassword")->isEnabled());
    QVERIFY(!FindWidget<QGroupBox>(form, "rgPrompt")->isEnabled());
    FindWidget<QCheckBox>(form, "CheckBox4")->setChecked(true);
    QVERIFY(FindWidget<QPushButton>(form, "btnPassword")->isEnabled());
    QVERIFY(FindWidget<QGroupBox>(form, "rgPrompt")->isEnabled());

    auto* play = FindWidget<QPushButton>(form, "btnPlay");
    QVERIFY(!play->isEnabled());
    FindWidget<QCheckBox>(form, "chkAlarms")->setChecked(true);
    QVERIFY(play->isEnabled());
    play->click();  // no file: nothing plays
    QVERIFY(f.played.isEmpty());
    FindWidget<QLineEdit>(form, "feSound")->setText(QStringLiteral("/sounds/bell.wav"));
    play->click();
    QCOMPARE(f.played, QStringList{QStringLiteral("/sounds/bell.wav")});
}

void TestOptionsPages::columnListOrderAndVisibility()
{
    Fixture f;
    auto options = f.Open();
    auto* list = FindWidget<QListWidget>(options.get(), "ColList");
    // No stored order: the five optional columns in their natural order, all shown.
    const QStringList natural = Items(list);
    QCOMPARE(natural.size(), 5);
    for (const QString& item : natural)
        QVERIFY(item.endsWith(u'*'));
    QVERIFY(!options->ColumnsChanged());

    list->setCurrentRow(0);
    Click(*options, "btnDown");
    QCOMPARE(list->currentRow(), 1);
    QCOMPARE(Items(list)[1], natural[0]);
    list->item(4)->setCheckState(Qt::Unchecked);
    QVERIFY(options->ColumnsChanged());
    Click(*options, "btnOK");
    QCOMPARE(f.store.Read(keys::ColumnsOrder, 2), 3);
    QCOMPARE(f.store.Read(keys::ColumnsOrder, 3), 2);
    QCOMPARE(f.store.Read(keys::VisibleColumns, 6), false);
    QCOMPARE(f.store.Read(keys::VisibleColumns, 2), true);

    // Read back as stored.
    auto again = f.Open();
    auto* list2 = FindWidget<QListWidget>(again.get(), "ColList");
    QCOMPARE(Items(list2)[0], natural[1]);
    QVERIFY(!Items(list2)[4].endsWith(u'*'));
}

void TestOptionsPages::toolbarPageMovesResetsAndWrites()
{
    Fixture f;
    auto options = f.Open();
    auto* list = FindWidget<QListWidget>(options.get(), "List");
    QCOMPARE(list->count(), ToolbarEntryCount);
    QVERIFY(!options->ToolbarChanged());
    list->setCurrentRow(2);  // Purge
    Click(*options, "btnMoveUp");
    QCOMPARE(list->currentRow(), 1);
    QCOMPARE(list->item(1)->text(), QStringLiteral("File-Purge tasks to log"));
    QVERIFY(options->ToolbarChanged());
    list->item(0)->setCheckState(Qt::Checked);  // Save
    Click(*options, "btnOK");
    const QByteArray file = TestEnv::ReadFile(ToolbarOrderFilePath());
    QVERIFY(file.startsWith("File-Save data\r\nFile-Purge tasks to log\r\nFile-Load data\r\n"));
    QCOMPARE(f.store.Read(keys::ToolbarButtons, 0), true);
    QCOMPARE(f.store.Read(keys::ToolbarButtons, 1), true);  // Purge now in position 1

    auto again = f.Open();
    auto* list2 = FindWidget<QListWidget>(again.get(), "List");
    QCOMPARE(list2->item(1)->text(), QStringLiteral("File-Purge tasks to log"));
    // A drop moves the entry where it lands.
    QVERIFY(list2->model()->moveRow(QModelIndex(), 0, QModelIndex(), 4));
    QCOMPARE(list2->item(3)->text(), QStringLiteral("File-Save data"));
    QVERIFY(again->ToolbarChanged());
    Click(*again, "btnToolbarReset");
    QCOMPARE(list2->item(1)->text(), QStringLiteral("File-Load data"));
    QCOMPARE(list2->item(0)->checkState(), Qt::Unchecked);
}

void TestOptionsPages::fontDescription()
{
    Fixture f;
    f.store.Write(keys::FontName, QStringLiteral("DejaVu Sans"));
    f.store.Write(keys::FontSize, 10);
    f.store.Write(keys::FontBold, true);
    f.store.Write(keys::FontItalic, true);
    auto options = f.Open();
    QCOMPARE(FindWidget<QLabel>(options.get(), "Panel1")->text(),
             QStringLiteral(" DejaVu Sans, 10") + MessageText(391) + MessageText(392) +
                 MessageText(393));
}

void TestOptionsPages::defaultFontIsTheDesktops()
{
    const QFont before = QGuiApplication::font();
    QFont desktop(QStringLiteral("DejaVu Serif"));
    desktop.setPointSize(13);
    QGuiApplication::setFont(desktop);
    const auto restore = qScopeGuard([&] { QGuiApplication::setFont(before); });
    Fixture f;
    const QString points = MessageText(msg::FontPoints);
    auto shown = [](OptionsDialog& options) {
        return FindWidget<QLabel>(&options, "Panel1")->text();
    };
    QCOMPARE(shown(*f.Open()), QStringLiteral(" DejaVu Serif, 13") + points);
    // A size of the user's goes with the desktop's font.
    f.store.Write(keys::FontName, QStringLiteral("MS Sans Serif"));
    f.store.Write(keys::FontSize, 11);
    auto options = f.Open();
    QCOMPARE(shown(*options), QStringLiteral(" DejaVu Serif, 11") + points);
    f.prompts.QueueAnswer(Answer::Yes);
    Click(*options, "btnDefaults");
    QCOMPARE(shown(*options), QStringLiteral(" DejaVu Serif, 13") + points);
}

void TestOptionsPages::swatchesShowTheColoursTheListDraws()
{
    // A dark desktop, on which the list lightens its default colours.
    const QPalette before = QApplication::palette();
    QPalette dark = before;
    dark.setColor(QPalette::Base, QColor(25, 25, 25));
    dark.setColor(QPalette::Text, QColor(235, 235, 235));
    QApplication::setPalette(dark);
    const auto restore = qScopeGuard([&] { QApplication::setPalette(before); });
    Fixture f;
    f.store.Write(keys::ColorMedium, 0x00FF00);  // chosen by the user: kept as it is
    auto options = f.Open();
    const ViewLook look = LoadViewLook(f.store, dark);
    auto chip = [&options](const char* name) {
        const QImage image =
            FindWidget<QPushButton>(options.get(), name)->icon().pixmap(28, 14).toImage();
        return image.pixelColor(image.width() / 2, image.height() / 2);
    };
    QCOMPARE(chip("panelLow"), look.onBase.low);
    QCOMPARE(chip("panelMedium"), QColor(0, 255, 0));
    QCOMPARE(chip("panelHigh"), look.onBase.high);
    QCOMPARE(chip("panelNo"), look.onBase.overdue);
    QCOMPARE(chip("panelAdvanced"), look.onBase.other);
    QVERIFY(look.onBase.high != QColor(128, 0, 0));  // the default's dark red made readable
}

QTEST_MAIN(TestOptionsPages)
#include "test_options_pages.moc"
