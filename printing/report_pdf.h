#pragma once

#include <QDate>
#include <QString>

class SettingsStore;
class TimeSource;
class Workspace;

// One report for the command line: the kind by its name and the choices of its gallery page.
struct PdfReportRequest {
    QString kind;  // active, by-project, by-assignee, log, special, diary, schedule
    QString pdfFile;
    QString title;  // empty: the report's name
    QDate date;     // active: due on or before; diary: that day; schedule: that day
    bool hasProject = false;
    QString project;  // by-project: only this one (empty: the tasks without a project)
    bool hasAssignee = false;
    QString assignee;
    int month = 0;  // special: 1..12, 0 for every month
    QDate from;     // diary: a range of days, both included
    QDate to;
    bool landscape = false;
};

// The names of the report kinds, in the order of the gallery.
QStringList ReportKindNames();
// The report's name as the gallery lists it (the default title).
QString ReportName(int kind);

// Builds the report with the stored font, margin and page settings and writes it as a PDF
// file; the file is replaced only when the whole document was written. Returns an error text,
// empty on success.
QString WriteReportPdf(const PdfReportRequest& request, const Workspace& ws,
                       const SettingsStore& store, const TimeSource& time);
