#pragma once

#include "printing/page_format.h"
#include "printing/report_options.h"
#include "store/string_table.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class PagePrinter;
class Workspace;
struct FilterState;

// The day column of the special days list, in inches.
inline constexpr double DayColumnWidth = 0.5;

// The layout of one report on the page printer; the task reports and the calendar reports
// (special days, diary, daily schedule) share its pieces.
class ReportLayout {
public:
    ReportLayout(PagePrinter& prn, const ReportOptions& options, const Workspace& ws);
    void Build(const StringTable* logDisplay);

private:
    void ActiveTasks(ActiveTasksChoice choice, const QDate& dueBefore);
    void TasksByGroup(bool byProject);
    // `display` as the viewer shows it (headings first), `log` the rows it shows (the notes).
    void TaskLog(const StringTable& display, const StringTable& log);
    void SpecialDaysList();
    void DiaryReport();
    void DailySchedule();

    // Pieces.
    double Width(double inches) const;
    static QString Number(double value);
    QString TableFormatFor(const QList<double>& inches) const;
    FilterState BaseFilter() const;
    StringTable SelectTasks(const FilterState& filter) const;
    void WriteTaskTable(const StringTable& rows, std::optional<TaskField> groupField);
    void WriteHeadingRow(const QStringList& headings);
    void WriteLarger(const QString& text, TextAlign align = TextAlign::Left);
    void WriteEmptyLines(int count);
    // A diary row's lines, one printed line each; false when the row has no text.
    bool WriteDiaryText(const StringTable& diary, int row);

    PagePrinter& prn;
    const ReportOptions& options;
    const Workspace& ws;
    QHash<QString, QString> dueTexts;  // due cells as printed
};
