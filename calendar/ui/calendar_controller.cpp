/*
 * Connects the calendar panel to the main window: menu commands, the hide button, the splitters,
 * the settings and the session that saves the data. The constructor builds the panel and the
 * button and binds the commands; FirstShow later applies the saved layout and, by setting `shown`,
 * lets the panel file diary text. Diary edits come back through the panel's DiaryChanged signal
 * and are saved at once, unless the session itself asked for the text. Hiding and showing keep the
 * menu ticks and the remembered panel height in step, and SaveSettings writes both the layout and
 * the page.
 */
#include "calendar/ui/calendar_controller.h"

#include "base/language.h"
#include "base/message_ids.h"
#include "base/ui/icons.h"
#include "base/ui/readable_color.h"
#include "calendar/ui/calendar_panel.h"
#include "calendar/ui/special_days_dialog.h"
#include "platform/time_source.h"
#include "settings/keys.h"
#include "settings/settings_store.h"
#include "shell/ui/command_registry.h"
#include "shell/ui/window_context.h"

#include <QActionGroup>
#include <QLayout>
#include <QSplitter>
#include <QStatusBar>
#include <QToolButton>

namespace {
// The position in this array is the page number given to SelectPage and reported by PageShown.
constexpr CommandId PageItemIds[3] = {cmd::DayInfoPage, cmd::DiaryPage, cmd::MonthlyPage};
}

// The calendar part must already have a layout, as the panel is added to it. The panel is made
// before the commands are bound because one of them calls it directly.
CalendarController::CalendarController(WindowContext& context, const CalendarWidgets& widgets,
                                       QObject* parent)
    : QObject(parent)
    , context(context)
    , widgets(widgets)
{
    panel = new CalendarPanel(context.Work(), widgets.calendarPart);
    widgets.calendarPart->layout()->addWidget(panel);
    // The clock's first tick comes after the window is shown: filled only then, it would lay
    // out and paint the window once more.
    panel->ShowClockTime(context.Work().Time().Now());
    // Before the first show the diary box has not been filled for the day yet.
    panel->SetStoreBlocked([this] { return !shown; });
    connect(panel, &CalendarPanel::SpecialDaysRequested, this,
            &CalendarController::openSpecialDays);
    connect(panel, &CalendarPanel::DiaryChanged, this, &CalendarController::SaveDiaryNow);
    // The page can also change from the panel's own buttons, so the menu follows the panel's
    // report. Setting the tick emits toggled and not triggered.
    connect(panel, &CalendarPanel::PageShown, this, [this](int page) {
        if (pageItems[page])
            pageItems[page]->setChecked(true);
    });

    btnHide = new QToolButton(widgets.statusLine);
    btnHide->setObjectName(QStringLiteral("btnHide"));
    btnHide->setAutoRaise(true);
    widgets.statusLine->insertWidget(0, btnHide);
    UpdateHideButton(true);
    connect(btnHide, &QToolButton::clicked, this, &CalendarController::toggleBottomPanel);

    CommandRegistry& commands = context.Commands();
    commands.On(cmd::ShowBottomPanel, this, &CalendarController::toggleBottomPanel);
    commands.On(cmd::ShowCalendar, this, &CalendarController::toggleCalendar);
    commands.On(cmd::GoToToday, panel, &CalendarPanel::GotoToday);
    commands.On(cmd::SpecialDays, this, &CalendarController::openSpecialDays);
    // An action group is exclusive by default, so ticking one page item clears the others. A
    // command without a menu item gives a null action and is left out.
    auto* pages = new QActionGroup(this);
    for (int page = 0; page < 3; ++page) {
        pageItems[page] = commands.On(PageItemIds[page], this, [this, page] { SelectPage(page); });
        if (pageItems[page])
            pages->addAction(pageItems[page]);
    }
    if (pageItems[0])
        pageItems[0]->setChecked(true);
    // Both areas are taken as shown at the start; FirstShow hides them through the toggles, which
    // also clear these ticks.
    for (QAction* item : {commands.Find(cmd::ShowBottomPanel), commands.Find(cmd::ShowCalendar)}) {
        if (item)
            item->setChecked(true);
    }
}

void CalendarController::SetupCalendar()
{
    panel->ApplyWeekStart();
}

void CalendarController::RefreshCalendarPanel()
{
    panel->RefreshCalendarPanel();
}

void CalendarController::MarkMonthTasks()
{
    panel->MarkMonthTasks();
}

void CalendarController::AfterTaskChange(const TaskChange& change)
{
    // Kinds not named here just refresh the panel. The week start is applied before that refresh.
    switch (change.kind) {
    case TaskChangeKind::None:
    case TaskChangeKind::EditCancelled:
        return;
    case TaskChangeKind::NamesChanged:
    case TaskChangeKind::OptionsChanged:
        SetupCalendar();  // the options dialog may have set another first day of the week
        break;
    default:
        break;
    }
    RefreshCalendarPanel();
}

void CalendarController::StoreDiaryText()
{
    // The panel emits DiaryChanged during this call, which runs SaveDiaryNow. The flag makes that
    // a no-op; without it the diary would be written here and then again by the session.
    sessionStoring = true;
    panel->StoreDiaryText();
    sessionStoring = false;
}

void CalendarController::SaveDiaryNow()
{
    // A note reaches the disk when it is filed, not only at exit.
    if (!sessionStoring && context.Session().HoldsLock())
        context.Session().SaveDiary();
}

void CalendarController::FollowToday()
{
    panel->FollowToday();
}

void CalendarController::GotoDiaryDate(const QDate& date)
{
    panel->GotoDiaryDate(date);
}

void CalendarController::ShowClockTime(const QDateTime& now)
{
    panel->ShowClockTime(now);
}

void CalendarController::SelectPage(int page)
{
    panel->SelectPage(page);
}

int CalendarController::FittedPanelHeight(int height, int room)
{
    // The height gives way to the list: with a room of 400 a height of 200 stays 200, with a room
    // of 240 it becomes 175. A room under 65 would give a negative height, so the result stops at
    // 0.
    return std::max(0, std::min(height, room - 65));
}

// Picture and texts tell what the next click does, so they must be set again at each change of the
// panel's state.
void CalendarController::UpdateHideButton(bool panelShown)
{
    // The arrow's dark blue, made out on a dark status line too.
    const QString arrow = panelShown ? QStringLiteral("panel-down") : QStringLiteral("panel-up");
    btnHide->setIcon(
        QIcon(ReadableTint(Icons::Picture(arrow, QSize(32, 32)), QColor(0x30, 0x40, 0x60),
                           btnHide->palette().color(QPalette::Active, QPalette::Window))));
    const QString hint = MessageText(panelShown ? msg::HidePanel : msg::ShowPanel);
    btnHide->setToolTip(hint);
    btnHide->setStatusTip(hint);
    btnHide->setAccessibleName(hint);  // a picture alone says nothing to a screen reader
}

void CalendarController::toggleBottomPanel()
{
    QWidget* bottom = widgets.bottomPanel;
    // isHidden tells whether the panel itself was hidden; isVisible would also be false while the
    // main window is not on screen.
    const bool show = bottom->isHidden();
    UpdateHideButton(show);
    // The splitter gives a hidden panel no height: its own is kept for showing it again.
    if (!show)
        bottomHeight = bottom->height();
    bottom->setVisible(show);
    // Sizes are set after the panel is visible again, since a hidden one takes no share. A kept
    // height of 600 in a room of 500 becomes 435 and leaves 65 for the list.
    if (show) {
        // The room the splitter shares between the list and the panel, handle left out.
        const QList<int> sizes = widgets.splitter->sizes();
        const int room = sizes.value(0) + sizes.value(1);
        const int fitted = FittedPanelHeight(bottomHeight, room);
        widgets.splitter->setSizes({room - fitted, fitted});
    }
    if (QAction* item = context.Commands().Find(cmd::ShowBottomPanel))
        item->setChecked(show);
}

void CalendarController::toggleCalendar()
{
    const bool show = widgets.calendarPart->isHidden();
    widgets.calendarPart->setVisible(show);
    if (QAction* item = context.Commands().Find(cmd::ShowCalendar))
        item->setChecked(show);
}

void CalendarController::openSpecialDays()
{
    {
        // The block ends the dialog and the modal flag before the panel is refreshed and the
        // signal goes out. The editor works on the workspace's own table, so the refresh reads the
        // edited rules.
        FlagScope modal = context.ModalScope();
        SpecialDaysDialog editor(
            context.Work().specialDays, context.Store(), context.Questions(), context.Time(),
            [this] { return context.Session().SaveSpecialDays(); }, context.Window());
        ExecModal(context.Runner(), editor);
    }
    RefreshCalendarPanel();
    Q_EMIT SpecialDaysEdited();
}

void CalendarController::FirstShow()
{
    SettingsStore& store = context.Store();
    // Gives the second part its saved size and the first what is left: 600 pixels, a second part
    // of 150 and a handle of 5 give 445 and 150. Neither goes below 1, because a splitter
    // collapses a part of size 0.
    auto place = [](QSplitter* splitter, int second) {
        const int total =
            splitter->orientation() == Qt::Vertical ? splitter->height() : splitter->width();
        const int first = std::max(1, total - second - splitter->handleWidth());
        splitter->setSizes({first, std::max(1, second)});
    };
    bottomHeight = store.Read(keys::MemoHeight);
    place(widgets.splitter, bottomHeight);
    place(widgets.partSplitter, store.Read(keys::VSplit));
    // A saved number outside 0..2 leaves the page as it is. Triggering the item runs while `shown`
    // is still false, so the page change does not file the unfilled diary box.
    const int page = store.Read(keys::CalendarPage);
    if (page >= 0 && page < 3 && pageItems[page])
        pageItems[page]->trigger();
    if (!store.Read(keys::MemoVisible) && !widgets.bottomPanel->isHidden()) {
        toggleBottomPanel();
        // The toggle has just replaced bottomHeight with the height on screen; the saved one is
        // put back so that it is used at the next showing and written again at exit.
        bottomHeight = store.Read(keys::MemoHeight);
    }
    if (!store.Read(keys::CalendarVisible) && !widgets.calendarPart->isHidden())
        toggleCalendar();
    // From here on the panel may file diary text; setting this earlier would let the page change
    // above store an empty box.
    shown = true;
}

void CalendarController::SaveSettings()
{
    SettingsStore& store = context.Store();
    const bool bottomShown = !widgets.bottomPanel->isHidden();
    // A hidden panel's height is taken from bottomHeight, which toggleBottomPanel keeps while it
    // is hidden.
    store.Write(keys::MemoHeight, bottomShown ? widgets.bottomPanel->height() : bottomHeight);
    store.Write(keys::VSplit, widgets.calendarPart->width());
    store.Write(keys::MemoVisible, bottomShown);
    store.Write(keys::CalendarVisible, !widgets.calendarPart->isHidden());
    store.Write(keys::CalendarPage, panel->CurrentPage());
}
