/*
 * Turns a command-line request into a PDF report. The kind name becomes an index, the stored
 * settings and then the request's choices fill a ReportOptions, and the page printer lays the
 * report out and prints it to a scratch file. Only then are the bytes read back and written to the
 * requested path. Failures, a report without body text included, come back as message texts.
 */
#include "printing/report_pdf.h"

#include "base/language.h"
#include "base/message_ids.h"
#include "platform/atomic_file.h"
#include "platform/time_source.h"
#include "printing/page_printer.h"
#include "printing/report_layout.h"
#include "printing/report_options.h"
#include "printing/report_settings.h"
#include "store/data_files.h"
#include "store/output_files.h"

#include <QLocale>
#include <QPrinter>
#include <QTemporaryDir>

// A name's position is its ReportKind value, so the list must keep the enum's order: "log" at
// index 3 becomes ReportKind::TaskLog.
QStringList ReportKindNames()
{
    return {QStringLiteral("active"),  QStringLiteral("by-project"), QStringLiteral("by-assignee"),
            QStringLiteral("log"),     QStringLiteral("special"),    QStringLiteral("diary"),
            QStringLiteral("schedule")};
}

QString ReportName(int kind)
{
    return MessageText(msg::ReportNames + kind);
}

QString WriteReportPdf(const PdfReportRequest& request, const Workspace& ws,
                       const SettingsStore& store, const TimeSource& time)
{
    const int kind = int(ReportKindNames().indexOf(request.kind));
    if (kind < 0)
        return MessageText(msg::UnknownReport) + request.kind;
    if (const QString refused = DatasetFileProblem(ws, request.pdfFile); !refused.isEmpty())
        return MessageText(msg::ReportNotPrinted) + refused;
    ReportOptions options;
    ApplyReportSettings(options, LoadReportSettings(store));
    options.kind = ReportKind(kind);
    options.title = request.title.isEmpty() ? ReportName(kind) : request.title;
    options.landscape = request.landscape;
    const QDate today = time.Today();
    const QDate day = request.date.isValid() ? request.date : today;
    for (int m = 1; m <= 12; ++m)
        options.monthNames.append(QLocale::c().monthName(m));
    // Without a date the default choice, All, stays in force.
    if (request.date.isValid()) {
        options.active = ActiveTasksChoice::DueBefore;
        options.activeDueDate = request.date;
    }
    options.allProjects = !request.hasProject;
    options.project = request.project;
    options.allAssignees = !request.hasAssignee;
    options.assignee = request.assignee;
    options.allMonths = request.month == 0;
    options.month = request.month;
    // A range wins over a single date, and one valid end is enough to choose it; the other end is
    // then passed on as an invalid QDate.
    if (request.from.isValid() || request.to.isValid()) {
        options.diary = DiaryRangeChoice::FromTo;
        options.diaryFrom = request.from;
        options.diaryTo = request.to;
    } else if (request.date.isValid()) {
        options.diary = DiaryRangeChoice::SpecificDay;
        options.diaryDay = request.date;
    } else {
        options.diary = DiaryRangeChoice::AllDays;
    }
    // The schedule has no "all days" choice, so without a date it falls back to today.
    options.scheduleDate = day;

    // Lives until the function returns, so the PDF still exists when it is read back; the
    // destructor removes the directory on each way out.
    QTemporaryDir scratch;
    if (!scratch.isValid())
        return MessageText(msg::ReportNotPrinted) + scratch.errorString();
    const QString pdf = scratch.filePath(QStringLiteral("report.pdf"));
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    printer.setDocName(options.title);
    try {
        PagePrinter prn(time, &printer);
        ApplyReportPreset(prn);
        BuildReport(prn, options, ws);
        // The layout is complete here but nothing has been printed, so an empty report ends before
        // Print runs.
        if (!prn.HasBodyText())
            return MessageText(msg::ReportEmpty);
        prn.ShowProgress = false;
        prn.Print();
    } catch (const PagePrinterError& e) {
        return MessageText(msg::ReportNotPrinted) + e.Message();
    }
    QByteArray bytes;
    QString error;
    // A report shows the data of every file it reads: it is no more open than any of them.
    if (!ReadWholeFile(pdf, bytes, &error) ||
        !WriteUserFile(request.pdfFile, bytes, DataFilesMode(ws, DatasetFiles()), &error))
        return MessageText(msg::ReportNotPrinted) + error;
    return QString();
}
