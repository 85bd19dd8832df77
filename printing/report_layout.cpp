/*
 * Turns the workspace's tables into headings and table rows on the page printer. BuildReport sets
 * the printer up, checks that the paper leaves enough room, and then has LayOutReport open the
 * document, run the writer for the chosen kind and close it. The writers share the printer's
 * state: a table's format is set before its rows, and whoever switches the font for a heading or a
 * row puts the report font back. Column widths are kept in inches and converted to the report's
 * unit when a format is written. Filtering and sorting work on copies, so the workspace keeps its
 * order.
 */
#include "printing/report_layout.h"

#include "base/date_texts.h"
#include "base/language.h"
#include "base/message_ids.h"
#include "printing/page_printer.h"
#include "printing/report_layout_parts.h"
#include "printing/report_options.h"
#include "store/day_number.h"
#include "store/notes.h"
#include "store/task_fields.h"
#include "store/task_log.h"
#include "store/task_record.h"
#include "store/workspace.h"
#include "tasklist/column_layout.h"
#include "tasklist/view_builder.h"
#include "tasklist/view_sort.h"

#include <QLocale>

#include <algorithm>
#include <cmath>

namespace {
// Fixed column widths of the reports, in inches.
constexpr double DoneWidth = 0.4;
constexpr double DueWidth = 0.8;
constexpr double ProjectWidth = 1.0;
constexpr double PriorityWidth = 0.7;
constexpr double AssigneeWidth = 0.7;
constexpr double LogDateWidth = 0.8;

// The column that takes the rest of the line needs this much to stay readable; narrower, a
// task name prints as a column of broken words.
constexpr double LeastRestWidth = 1.0;
// Each page holds at least a heading and one row.
constexpr int LeastLinesPerPage = 2;

// Since the rest column has width 0, the widths of a whole list can be added up to get the fixed
// part.
struct Column {
    TaskField field;
    double width;  // inches; 0 for the column that takes the rest of the line
    QString heading;
};

// The columns of a task table: the done mark and the name, then the extra columns chosen;
// a report grouped by a field leaves that one out.
QList<Column> TaskReportColumns(const TaskColumns& c, std::optional<TaskField> groupField)
{
    // These two columns are in each task table, the name being the one of width 0. With due date
    // and project added, the fixed part is 0.4 + 0.8 + 1.0 = 2.2 inches.
    QList<Column> columns{{TaskField::Completion, DoneWidth, QString()},
                          {TaskField::TaskName, 0, ColumnCaption(ColumnKind::TaskName)}};
    if (c.dueDate)
        columns.append({TaskField::Due, DueWidth, ColumnCaption(ColumnKind::DueDate)});
    // An empty groupField is unequal to any field, so a report without groups keeps both the
    // project and the assignee column.
    if (c.project && groupField != TaskField::Project)
        columns.append({TaskField::Project, ProjectWidth, ColumnCaption(ColumnKind::Project)});
    if (c.priority)
        columns.append({TaskField::Priority, PriorityWidth, ColumnCaption(ColumnKind::Priority)});
    if (c.assignee && groupField != TaskField::Assignee)
        columns.append({TaskField::Assignee, AssigneeWidth, ColumnCaption(ColumnKind::Assign)});
    return columns;
}

// The log viewer's columns the log report prints, with their widths.
struct LogColumn {
    // Index of the column in the display table, not in the stored log.
    int column;
    double width;
};
QList<LogColumn> ShownLogColumns(const LogColumns& c)
{
    // Column 0 is shown whatever the options say. TaskLog relies on that when it adds the notes to
    // the first cell.
    const std::pair<LogColumn, bool> all[] = {{{0, 0}, true},
                                              {{1, DueWidth}, c.dueDate},
                                              {{2, ProjectWidth}, c.project},
                                              {{3, PriorityWidth}, c.priority},
                                              {{4, LogDateWidth}, c.logDate},
                                              {{5, AssigneeWidth}, c.assignee}};
    QList<LogColumn> shown;
    for (const auto& [column, isShown] : all)
        if (isShown)
            shown.append(column);
    return shown;
}

// The widths of the fixed columns of the report's tables, in inches.
double FixedColumnsWidth(const ReportOptions& options)
{
    // The widths come from the same functions that the table writers use, so the room check and
    // the printed table can't drift apart. A daily schedule with due date and priority gives 0.4 +
    // 0.8 + 0.7 = 1.9 inches.
    double width = 0;
    auto tasks = [&](std::optional<TaskField> groupField) {
        for (const Column& c : TaskReportColumns(options.columns, groupField))
            width += c.width;
    };
    switch (options.kind) {
    case ReportKind::ActiveTasks:
    // The daily schedule ends with the same ungrouped task table.
    case ReportKind::DailySchedule:
        tasks(std::nullopt);
        break;
    case ReportKind::TasksByProject:
        tasks(TaskField::Project);
        break;
    case ReportKind::TasksByAssignee:
        tasks(TaskField::Assignee);
        break;
    case ReportKind::TaskLog:
        for (const LogColumn& c : ShownLogColumns(options.logColumns))
            width += c.width;
        break;
    case ReportKind::SpecialDays:
        width = DayColumnWidth;
        break;
    // Diary text is written as plain lines, so there are no fixed columns to count.
    case ReportKind::Diary:
        break;
    }
    return width;
}

// A measure as the margin boxes show it, in the unit, rounded up (or down) to what is shown.
QString MeasureText(double pixels, int dpi, LengthUnit unit, bool up)
{
    // Needs are rounded up and what is left is rounded down, so a shortage still shows as one. At
    // 300 dpi, 870 pixels needed read 2.90 inches, and 869 left read 2.89 rather than 2.90.
    const bool mm = unit == LengthUnit::Millimeters;
    const double scale = mm ? 10 : 100;
    // Margins wider than the paper give a negative rest, which is shown as 0.
    const double value = InchesToUnit(std::max(0.0, pixels) / dpi, unit) * scale;
    // The small offset absorbs floating point noise: 290.0000000001 has to round up to 290, not to
    // 291.
    const double shown = (up ? std::ceil(value - 1e-6) : std::floor(value + 1e-6)) / scale;
    return QLocale().toString(shown, 'f', mm ? 1 : 2) +
           MessageText(mm ? msg::RoomMillimeters : msg::RoomInches);
}

QString RoomText(int problem, int needLabel, int haveLabel, const QString& need,
                 const QString& have)
{
    return MessageText(problem) + QStringLiteral("\n\n") + MessageText(needLabel) + need + u'\n' +
           MessageText(haveLabel) + have;
}

// Stored notes with their line ends as line feeds, after the name in the same cell.
QString NameWithNotes(const QString& name, const QString& notes, bool withNotes)
{
    // Empty notes return early, as joining them would leave a line feed and with it a blank line
    // in the cell.
    if (!withNotes || notes.isEmpty())
        return name;
    return name + u'\n' + DecodeNotes(notes).join(u'\n');
}

// "50" becomes "50%"; an empty value and "0" both leave the cell blank.
QString DoneMark(const QString& completion)
{
    if (completion.isEmpty() || completion == QLatin1String("0"))
        return QString();
    return completion + u'%';
}
}  // namespace

// Returns an empty text for a value that can't be read and for the day that stands for no due
// date, so such cells stay blank.
QString ReportDateText(QStringView dayNumber)
{
    double value;
    if (!ParseDayNumber(dayNumber, value) || WholeDay(value) == NoDueDay)
        return QString();
    const QLocale locale;
    const QDateTime moment = DayToDateTime(value);
    QString text = locale.toString(moment.date(), ShortDateFormat(locale));
    // Midnight counts as a date without a time and prints as the date alone.
    if (moment.time() != QTime(0, 0))
        text += u' ' + locale.toString(moment.time(), LongTimeFormat(locale));
    return text;
}

// Row 0 takes the headings and row r the texts of stored row r. TaskLog depends on these equal row
// numbers when it fetches the notes from the log.
StringTable LogDisplayTable(const StringTable& backGrid)
{
    // The viewer's own texts, so the report reads like the log on screen.
    StringTable display(LogViewColumns);
    // Leaves at least the headings and one row below them, even when the stored log has no rows.
    display.SetRowCount(std::max(2, backGrid.RowCount()));
    for (int c = 0; c < LogViewColumns; ++c) {
        display.SetCell(c, 0, LogViewHeading(c));
        for (int r = 1; r < backGrid.RowCount(); ++r)
            display.SetCell(c, r, LogViewText(backGrid, c, r));
    }
    return display;
}

// Gives a printer its starting look. A later SetUpReport replaces the fonts, margins and grid, but
// the line spacing, page borders, header and footer set here stay.
void ApplyReportPreset(PagePrinter& prn)
{
    prn.LineSpacing = Spacing::SingleAndAHalf;
    prn.PageBorders = BorderSide::Top | BorderSide::Bottom;
    // This offset and the column width below are converted with the unit in force at the time of
    // the call.
    prn.PageBorderOffset = InchesToUnit(0.0625, prn.MeasureUnit());
    prn.DefaultColWidth = InchesToUnit(0.2, prn.MeasureUnit());
    // "&" in the translated word would start a code.
    QString page = MessageText(msg::HeaderPage);
    // A word such as "A&B" becomes "A&&B" and so prints with a single "&".
    page.replace(u'&', QLatin1String("&&"));
    prn.SetFriendlyHeader(QStringLiteral("&l&i&r") + page + QStringLiteral("&p"));
    prn.SetFriendlyFooter(QStringLiteral("&l&d&r&t"));
    prn.AutoHeaderFont = false;
    prn.AutoFooterFont = false;
    prn.TableGrid = true;
    prn.SetMarginTop(1);
    prn.SetMarginBottom(1);
    prn.SetMarginLeft(1);
    prn.SetMarginRight(1);
    QFont courier(QStringLiteral("Courier New"));
    courier.setPointSize(10);
    prn.SetFont(courier);
    prn.HeaderFont = courier;
    prn.FooterFont = courier;
}

ReportLayout::ReportLayout(PagePrinter& prn, const ReportOptions& options, const Workspace& ws)
    : prn(prn)
    , options(options)
    , ws(ws)
{
}

// The printer reads measures in its own unit, so the result fits only after SetUpReport has given
// the printer the same options.unit.
double ReportLayout::Width(double inches) const
{
    return InchesToUnit(inches, options.unit);
}

// QString::number() writes a point as the decimal sign in any locale, so the table format doesn't
// change with the user's settings. Four decimals are far finer than a printer pixel.
QString ReportLayout::Number(double value)
{
    return QString::number(value, 'f', 4);
}

// The font needs a point size: pointSizeF() is -1 for a font sized in pixels, and the sum would
// then be 1 point.
void ReportLayout::WriteLarger(const QString& text, TextAlign align)
{
    QFont larger = options.font;
    larger.setPointSizeF(options.font.pointSizeF() + 2);
    prn.SetFont(larger);
    prn.WriteLineAligned(align, text);
    // Lines that follow expect the report font, so it is put back at once.
    prn.SetFont(options.font);
}

void ReportLayout::WriteEmptyLines(int count)
{
    for (int i = 0; i < count; ++i)
        prn.WriteLine(QString());
}

// The caller sets the table format first, as the headings are laid out in the same columns as the
// rows below them.
void ReportLayout::WriteHeadingRow(const QStringList& headings)
{
    QFont bold = options.font;
    bold.setBold(true);
    prn.SetFont(bold);
    prn.WriteTableCells(headings);
    prn.SetFont(options.font);
}

// The table format for columns of fixed width with one column taking the rest of the line.
QString ReportLayout::TableFormatFor(const QList<double>& inches) const
{
    // Widths of 0.4, 0 and 0.8 inches on 6.5 printable inches give a fixed part of 1.2 and, with
    // "|" as separator, "<0.4000|<5.3000|<0.8000". The list may hold one 0 at most, because each 0
    // would get the whole rest. ReportRoomProblem makes sure beforehand that this rest is at least
    // an inch.
    double fixed = 0;
    for (double w : inches)
        fixed += Width(w);
    QStringList entries;
    for (double w : inches)
        entries.append(u'<' + Number(w > 0 ? Width(w) : prn.PrintableWidth() - fixed));
    return entries.join(prn.TokenSeparator);
}

// The result is a table of its own, so callers can sort it without moving the workspace's tasks.
StringTable ReportLayout::SelectTasks(const FilterState& filter) const
{
    StringTable rows(MirrorDeclaredWidth);
    FilterTasks(ws.tasks, filter, rows);
    return rows;
}

// Takes over just the list's choice about checked tasks. Its project, assignee and date filters
// stay out unless a report adds them.
FilterState ReportLayout::BaseFilter() const
{
    FilterState filter;
    filter.ShowChecked = ws.Filter.ShowChecked;
    filter.DeadlineLimit = AllDates;
    return filter;
}

void ReportLayout::WriteTaskTable(const StringTable& rows, std::optional<TaskField> groupField)
{
    const TaskColumns& c = options.columns;
    const QList<Column> columns = TaskReportColumns(c, groupField);
    QList<double> widths;
    QStringList headings;
    for (const Column& col : columns) {
        widths.append(col.width);
        headings.append(col.heading);
    }
    // Set again for each table, since another table or report part may have left a different
    // format behind.
    prn.TableFormat = TableFormatFor(widths);
    WriteHeadingRow(headings);

    const int count = ViewTaskCount(rows);
    for (int r = 0; r < count; ++r) {
        QStringList cells;
        for (const Column& col : columns) {
            const QString& value = rows.Cell(col.field, r);
            switch (col.field) {
            case TaskField::Completion:
                cells.append(DoneMark(value));
                break;
            case TaskField::TaskName:
                // The notes share the name's cell, below the name, and need no column or width of
                // their own.
                cells.append(NameWithNotes(value, rows.Cell(TaskField::Notes, r), c.notes));
                break;
            case TaskField::Due: {
                // Many tasks share a due date: each text is made once per report.
                auto known = dueTexts.constFind(value);
                // Keyed by the stored text and kept outside this method, so the tables of later
                // groups find the dates made for earlier ones.
                if (known == dueTexts.cend())
                    known = dueTexts.insert(value, ReportDateText(value));
                cells.append(*known);
                break;
            }
            default:
                cells.append(value);
                break;
            }
        }
        // The strike-out covers the whole row, notes included, and is taken off again before the
        // next one.
        const bool done = TaskRecord(rows, r).completed();
        if (done) {
            QFont struck = options.font;
            struck.setStrikeOut(true);
            prn.SetFont(struck);
        }
        prn.WriteTableCells(cells);
        if (done)
            prn.SetFont(options.font);
    }
}

// The date matters for DueBefore alone, which also ignores the list's project and assignee
// filters. VisibleNow copies those and the list's date limit; another choice keeps the base
// filter.
void ReportLayout::ActiveTasks(ActiveTasksChoice choice, const QDate& dueBefore)
{
    FilterState filter = BaseFilter();
    if (choice == ActiveTasksChoice::DueBefore) {
        filter.DeadlineLimit = DateToDay(dueBefore);
    } else if (choice == ActiveTasksChoice::VisibleNow) {
        filter.ProjectFilter = ws.Filter.ProjectFilter;
        filter.AssigneeFilter = ws.Filter.AssigneeFilter;
        filter.DeadlineLimit = ws.Filter.DeadlineLimit;
    }
    StringTable rows = SelectTasks(filter);
    // The three keys of the sort setup, also while the list shows a header-click order.
    SortThreeLevel(rows, ws.Sort.Keys, ws.Sort.Ascending);
    WriteTaskTable(rows, std::nullopt);
}

// Prints either one chosen project (assignee) as a single table or all of them, a heading and a
// table for each.
void ReportLayout::TasksByGroup(bool byProject)
{
    const TaskField field = byProject ? TaskField::Project : TaskField::Assignee;
    const bool all = byProject ? options.allProjects : options.allAssignees;
    const QString chosen = byProject ? options.project : options.assignee;
    FilterState filter = BaseFilter();
    // Picks one of the two filters and assigns to it in place. An empty choice is valid and gets
    // the heading for tasks without a project (assignee).
    if (!all)
        (byProject ? filter.ProjectFilter : filter.AssigneeFilter).Assign({chosen});
    StringTable rows = SelectTasks(filter);
    // The group field has to be the first key: the loop below finds a group by comparing
    // neighbours, so scattered tasks would print as several groups. The user's first key gives
    // way, the second and third order the tasks within a group.
    const ColumnKind keys[3] = {byProject ? ColumnKind::Project : ColumnKind::Assign,
                                ws.Sort.Keys[1], ws.Sort.Keys[2]};
    const bool ascending[3] = {true, ws.Sort.Ascending[1], ws.Sort.Ascending[2]};
    SortThreeLevel(rows, keys, ascending);

    // A group's heading names it, or says that its tasks have no project (assignee).
    auto heading = [](int named, int none, const QString& value) {
        return value.isEmpty() ? MessageText(none) : MessageText(named) + value;
    };
    if (!all) {
        WriteLarger(byProject
                        ? heading(msg::GroupTasksOfProject, msg::GroupTasksNoProject, chosen)
                        : heading(msg::GroupTasksAssignedTo, msg::GroupTasksNoAssignee, chosen));
        WriteEmptyLines(1);
        WriteTaskTable(rows, field);
        return;
    }
    const bool separate = byProject ? options.projectSeparate : options.assigneeSeparate;
    const int count = ViewTaskCount(rows);
    for (int start = 0; start < count;) {
        const QString group = rows.Cell(field, start);
        // Finds the run of equal values: for projects A, A, B the first group is rows 0 to 1 with
        // end at 2, the second is row 2 with end at 3. The comparison is exact, so names that
        // differ in case are separate groups.
        int end = start + 1;
        while (end < count && rows.Cell(field, end) == group)
            ++end;
        // The last group has heading messages of its own and nothing after it, neither a page
        // break nor empty lines.
        const bool last = end == count;
        if (byProject)
            WriteLarger(last ? heading(msg::GroupProject2, msg::GroupNoProject2, group)
                             : heading(msg::GroupProject, msg::GroupNoProject, group));
        else
            WriteLarger(last ? heading(msg::GroupAssignee2, msg::GroupNoAssignee2, group)
                             : heading(msg::GroupAssignee, msg::GroupNoAssignee, group));
        // WriteTaskTable prints a whole table, so the group's rows are copied into one of their
        // own.
        StringTable run(MirrorDeclaredWidth);
        run.SetRowCount(end - start);
        for (int r = start; r < end; ++r)
            for (int f = 0; f < TaskTableColumns; ++f)
                run.SetCell(f, r - start, rows.Cell(f, r));
        WriteTaskTable(run, field);
        if (!last) {
            // The break comes between groups, so separate pages don't end with an empty one.
            if (separate)
                prn.NewPage();
            else
                WriteEmptyLines(2);
        }
        start = end;
    }
}

// Both tables must have the same row numbers: the display supplies the texts, the log the notes
// and the test for empty rows.
void ReportLayout::TaskLog(const StringTable& display, const StringTable& log)
{
    QList<int> shown;
    QList<double> widths;
    for (const LogColumn& col : ShownLogColumns(options.logColumns)) {
        shown.append(col.column);
        widths.append(col.width);
    }
    prn.TableFormat = TableFormatFor(widths);
    auto cellsOf = [&](int row) {
        QStringList cells;
        for (int col : shown)
            cells.append(display.Cell(col, row));
        return cells;
    };
    // The viewer's empty line under the headings of an empty log is no entry; a log without
    // entries prints nothing, so it reads as an empty report.
    bool headings = false;
    for (int r = 1; r < display.RowCount(); ++r) {
        if (r < log.RowCount() && IsEmptyLogRow(log, r))
            continue;
        if (!headings) {
            WriteHeadingRow(cellsOf(0));
            headings = true;
        }
        QStringList cells = cellsOf(r);
        cells[0] = NameWithNotes(cells[0], log.Cell(LogField::Notes, r), options.logColumns.notes);
        prn.WriteTableCells(cells);
    }
}

// A display table handed in must match ws.taskLog row by row. It is used for the task log alone;
// other reports ignore it.
void ReportLayout::Build(const StringTable* logDisplay)
{
    switch (options.kind) {
    case ReportKind::ActiveTasks:
        ActiveTasks(options.active, options.activeDueDate);
        break;
    case ReportKind::TasksByProject:
        TasksByGroup(true);
        break;
    case ReportKind::TasksByAssignee:
        TasksByGroup(false);
        break;
    case ReportKind::TaskLog:
        if (logDisplay) {
            TaskLog(*logDisplay, ws.taskLog);
        } else {
            // The rows the viewer lists, blank lines of the file gone; the log stays as it is.
            StringTable log = ws.taskLog;
            // The display is made from this same prepared copy, so rows dropped here are missing
            // from both and the numbers still agree.
            PrepareLogRows(log);
            TaskLog(LogDisplayTable(log), log);
        }
        break;
    case ReportKind::SpecialDays:
        SpecialDaysList();
        break;
    case ReportKind::Diary:
        DiaryReport();
        break;
    case ReportKind::DailySchedule:
        DailySchedule();
        break;
    }
}

// Has to run before ReportRoomProblem and LayOutReport, which read the margins, fonts and unit set
// here.
void SetUpReport(PagePrinter& prn, const ReportOptions& options)
{
    prn.SetOrientation(options.landscape ? PageOrientation::Landscape : PageOrientation::Portrait);
    // The unit comes before the margins, because the setters take their values in the printer's
    // current unit.
    prn.SetMeasureUnit(options.unit);
    prn.SetMarginLeft(options.marginLeft);
    prn.SetMarginRight(options.marginRight);
    prn.SetMarginTop(options.marginTop);
    prn.SetMarginBottom(options.marginBottom);
    prn.Title = options.title;
    prn.SetFont(options.font);
    QFont header = options.font;
    // Header and footer are two points larger than the text: a 10 point report gets 12 point ones.
    header.setPointSizeF(options.font.pointSizeF() + 2);
    prn.HeaderFont = header;
    prn.FooterFont = header;
    prn.TableGrid = options.gridLines;
    prn.WordWrap = options.wordWrap;
}

// Returns an empty text when the report fits, otherwise a message for the user about the first
// problem found: width, then height, then header, then footer.
QString ReportRoomProblem(const PagePrinter& prn, const ReportOptions& options)
{
    const PageGeometry& g = prn.Geometry();
    const QRect margins = prn.MarginPixels();
    const LengthUnit unit = prn.MeasureUnit();
    const int width = g.paper.width() - margins.left() - margins.right();
    // On 8.5 inch paper at 300 dpi with margins of 1 inch, 2550 - 600 = 1950 pixels are left. A
    // task table with all extra columns needs 3.6 + 1.0 = 4.6 inches, or 1380 pixels, and fits.
    const int neededWidth =
        UnitToPixels(FixedColumnsWidth(options) + LeastRestWidth, LengthUnit::Inches, g.dpiX);
    if (width < neededWidth)
        return RoomText(msg::RoomTooNarrow, msg::RoomWidthNeeded, msg::RoomWidthLeft,
                        MeasureText(neededWidth, g.dpiX, unit, true),
                        MeasureText(width, g.dpiX, unit, false));
    // A line is drawn while it ends above the text area's bottom.
    const int height = g.paper.height() - margins.top() - margins.bottom();
    // The extra pixel follows from that rule: with lines of 50 pixels, two lines need 101, as the
    // second would end right on the bottom at 100.
    const int neededHeight = LeastLinesPerPage * prn.LineHeight() + 1;
    if (height < neededHeight)
        return RoomText(msg::RoomTooLow, msg::RoomHeightNeeded, msg::RoomHeightLeft,
                        MeasureText(neededHeight, g.dpiY, unit, true),
                        MeasureText(height, g.dpiY, unit, false));
    // Names the least margin that works, rounded up, so that typing the figure shown is enough.
    auto bandProblem = [&](int problem, double least) -> QString {
        return MessageText(problem) +
               MeasureText(UnitToPixels(least, unit, g.dpiY), g.dpiY, unit, true);
    };
    // Compared in pixels, the unit the margins are used in. Without a header the least margin is 0
    // and can't fail here; the footer works the same way.
    if (UnitToPixels(prn.LeastHeaderMargin(), unit, g.dpiY) > margins.top())
        return bandProblem(msg::RoomNoHeader, prn.LeastHeaderMargin());
    if (UnitToPixels(prn.LeastFooterMargin(), unit, g.dpiY) > margins.bottom())
        return bandProblem(msg::RoomNoFooter, prn.LeastFooterMargin());
    return QString();
}

void LayOutReport(PagePrinter& prn, const ReportOptions& options, const Workspace& ws,
                  const StringTable* logDisplay)
{
    prn.BeginDoc();
    // The layout object lasts for this one statement, so the due date texts it collects belong to
    // a single report.
    ReportLayout(prn, options, ws).Build(logDisplay);
    prn.EndDoc();
}

// Throws PagePrinterError with the message for the user when the paper leaves too little room.
void BuildReport(PagePrinter& prn, const ReportOptions& options, const Workspace& ws,
                 const StringTable* logDisplay)
{
    SetUpReport(prn, options);
    // Checked before BeginDoc, so a refused report opens no document. The settings made above stay
    // in the printer.
    const QString problem = ReportRoomProblem(prn, options);
    if (!problem.isEmpty())
        throw PagePrinterError(problem);
    LayOutReport(prn, options, ws, logDisplay);
}
