#include "tasklist/ui/find_dialog.h"

#include "base/calendar_dates.h"
#include "base/date_texts.h"
#include "base/language.h"
#include "base/message_ids.h"
#include "base/prompts.h"
#include "base/ui/form_translation.h"
#include "base/ui/help_window.h"
#include "platform/time_source.h"
#include "settings/keys.h"
#include "settings/settings_store.h"
#include "settings/ui/form_placement.h"
#include "store/task_log.h"
#include "store/workspace.h"
#include "ui_find_dialog.h"

#include <QCalendarWidget>
#include <QHeaderView>
#include <QShowEvent>

void SearchResultsModel::SetHits(QList<SearchHit> found)
{
    beginResetModel();
    hits = std::move(found);
    endResetModel();
}

int SearchResultsModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : std::max<int>(1, int(hits.size()));
}

int SearchResultsModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : 3;
}

QVariant SearchResultsModel::data(const QModelIndex& index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= hits.size())
        return QVariant();
    const SearchHit& hit = hits[index.row()];
    switch (index.column()) {
    case 0:
        return SearchSourceLabel(hit.source);
    case 1:
        return HitTextForDisplay(hit.column1);
    default:
        return HitTextForDisplay(hit.column2);
    }
}

QVariant SearchResultsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal)
        return QVariant();
    static constexpr int Headings[3] = {msg::FoundIn, msg::FoundTaskOrDate, msg::FoundNotes};
    return section >= 0 && section < 3 ? QVariant(MessageText(Headings[section])) : QVariant();
}

FindDialog::FindDialog(Workspace& ws, Prompts& prompts, QWidget* parent)
    : QDialog(parent)
    , ui(std::make_unique<Ui::FindDialog>())
    , ws(ws)
    , prompts(prompts)
{
    ui->setupUi(this);
    TranslateForm(this, [this] { ui->retranslateUi(this); });
    new FormPlacement(this, ws.Store(), QString::fromLatin1(keys::forms::FindForm));
    results = new SearchResultsModel(this);
    ui->gridSearch->setModel(results);
    ui->gridSearch->horizontalHeader()->setSectionsClickable(false);
    ui->gridSearch->verticalHeader()->setDefaultSectionSize(ui->gridSearch->fontMetrics().height() +
                                                            6);
    const QDate today = ws.Time().Today();
    const Qt::DayOfWeek firstDay = WeekStartDay(ws.Store().Read(keys::WeekStart));
    for (QDateEdit* box : {ui->pckDateFrom, ui->pckDateTo}) {
        // Four-digit years, as the results show dates.
        box->setDisplayFormat(ShortDateFormat());
        box->setDate(today);
        box->calendarWidget()->setFirstDayOfWeek(firstDay);
    }

    for (QRadioButton* radio : {ui->rbAll, ui->rbRange, ui->rbLastDays, ui->rbLastWeeks})
        connect(radio, &QRadioButton::toggled, this, &FindDialog::ApplyRadioRule);
    connect(ui->btnFind, &QPushButton::clicked, this, &FindDialog::find);
    connect(ui->btnReset, &QPushButton::clicked, this, &FindDialog::resetSearch);
    connect(ui->btnClose, &QPushButton::clicked, this, &QDialog::reject);
    connect(ui->btnHelp, &QPushButton::clicked, this, &FindDialog::showHelp);
    connect(ui->btnGoto, &QPushButton::clicked, this, &FindDialog::goToHit);
    connect(ui->gridSearch, &QTableView::doubleClicked, this, &FindDialog::goToHit);
    ShowResults({});
    resetSearch();
}

FindDialog::~FindDialog() = default;

void FindDialog::SetTargets(FindTargets t)
{
    targets = std::move(t);
}

void FindDialog::PrepareFromMain()
{
    for (QCheckBox* box : {ui->cbActive, ui->cbDiary}) {
        box->setVisible(true);
        box->setChecked(true);
    }
}

void FindDialog::PrepareFromLog()
{
    for (QCheckBox* box : {ui->cbActive, ui->cbDiary}) {
        box->setVisible(false);
        box->setChecked(false);
    }
}

SearchCriteria FindDialog::Criteria() const
{
    SearchCriteria c;
    c.text = ui->edFind->currentText();
    c.caseSensitive = ui->cbCase->isChecked();
    c.tasks = ui->cbActive->isChecked();
    c.log = ui->cbLog->isChecked();
    c.diary = ui->cbDiary->isChecked();
    if (ui->rbRange->isChecked())
        c.dates = SearchDates::Range;
    else if (ui->rbLastDays->isChecked())
        c.dates = SearchDates::LastDays;
    else if (ui->rbLastWeeks->isChecked())
        c.dates = SearchDates::LastWeeks;
    c.from = ui->pckDateFrom->date();
    c.to = ui->pckDateTo->date();
    c.days = ui->edDays->value();
    c.weeks = ui->edWeeks->value();
    return c;
}

bool FindDialog::Expanded() const
{
    return !ui->pResults->isHidden();
}

void FindDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous())
        resetSearch();
}

void FindDialog::resetSearch()
{
    SetExpanded(false);
    ui->btnGoto->setEnabled(false);
    ui->edFind->setEditText(QString());
    ui->pcParams->setCurrentWidget(ui->tsText);
    SetCriteriaEnabled(true);
    ui->edFind->setFocus();
}

void FindDialog::ApplyRadioRule()
{
    // Only while the criteria can be changed; the results state keeps them all disabled.
    if (!ui->btnFind->isEnabled())
        return;
    ui->pckDateFrom->setEnabled(ui->rbRange->isChecked());
    ui->pckDateTo->setEnabled(ui->rbRange->isChecked());
    ui->edDays->setEnabled(ui->rbLastDays->isChecked());
    ui->edWeeks->setEnabled(ui->rbLastWeeks->isChecked());
}

void FindDialog::SetCriteriaEnabled(bool enabled)
{
    for (QWidget* w : std::initializer_list<QWidget*>{
             ui->edFind, ui->cbCase, ui->cbActive, ui->cbLog, ui->cbDiary, ui->rbAll, ui->rbRange,
             ui->rbLastDays, ui->rbLastWeeks, ui->edDays, ui->edWeeks, ui->pckDateFrom,
             ui->pckDateTo, ui->btnFind})
        w->setEnabled(enabled);
    ui->pResults->setEnabled(!enabled);
    // Enter presses Find while the criteria show, "Go to selected result" with the results.
    ui->btnFind->setDefault(enabled);
    ui->btnGoto->setDefault(!enabled);
    if (enabled)
        ApplyRadioRule();
}

void FindDialog::SetExpanded(bool expanded)
{
    ui->pResults->setVisible(expanded);
    layout()->activate();
    const int height =
        expanded ? std::max(this->height(), sizeHint().height()) : minimumSizeHint().height();
    resize(width(), height);
}

void FindDialog::find()
{
    // Every press goes to the history, before the checks.
    const SearchCriteria criteria = Criteria();
    ui->edFind->insertItem(0, criteria.text);
    ui->edFind->setCurrentIndex(0);
    const QString problem = SearchProblem(criteria);
    if (!problem.isEmpty()) {
        prompts.Tell(BoxKind::Error, problem);
        return;
    }
    SetCriteriaEnabled(false);
    SetExpanded(true);
    ui->pStatus->setText(MessageText(msg::NoMatches));
    // Blank log rows go first, so that a hit's row is the one the viewer lists.
    if (criteria.log)
        PrepareLogRows(ws.taskLog);
    ShowResults(RunSearch(ws, criteria, ws.Time().Today()));
}

void FindDialog::ShowResults(QList<SearchHit> hits)
{
    const int count = int(hits.size());
    results->SetHits(std::move(hits));
    ui->gridSearch->resizeColumnsToContents();
    ui->gridSearch->setCurrentIndex(results->index(0, 0));
    if (count > 0) {
        ui->pStatus->setText(MessageText(msg::MatchesFound) + QString::number(count) +
                             MessageText(msg::MatchesFoundEnd));
        ui->btnGoto->setEnabled(true);
        ui->gridSearch->setFocus();
    }
}

void FindDialog::goToHit()
{
    ws.LogRowToShow = -1;
    const int line = ui->gridSearch->currentIndex().row();
    if (line < 0 || line >= Hits().size())
        return;  // the empty line of a search without hits
    const SearchHit hit = Hits()[line];
    switch (hit.source) {
    case SearchSource::Diary: {
        const QDate day = DiaryRowDate(ws.diary, hit.row);
        if (!day.isValid() || !targets.showDiaryDay || !targets.showDiaryDay(day))
            prompts.Tell(BoxKind::Error, MessageText(msg::DiaryNotShown));
        break;
    }
    case SearchSource::TaskLog:
        if (hit.row >= 1 && hit.row < ws.taskLog.RowCount())
            ws.LogRowToShow = hit.row;
        else
            prompts.Tell(BoxKind::Error, MessageText(msg::LogEntryNotShown));
        break;
    case SearchSource::Tasks:
        if (!targets.selectTask || !targets.selectTask(hit.row))
            prompts.Tell(BoxKind::Error, MessageText(msg::TaskNotSelected));
        break;
    }
    accept();
}

void FindDialog::showHelp()
{
    Help::ShowTopic(QStringLiteral("search"));
}
