// Lays a report out as `tasklane-cli report KIND` does (the same settings, dataset and printer)
// and writes what its pages draw, for the plain PDF program beside it (report_floor.cpp):
//   tasklane_report_runs DATASET KIND RUNS [--landscape]
// The runs file is text: "paper W H DPI MX MY PEN" in printer pixels, "font N DESCRIPTION",
// then per page "page", "line X1 Y1 X2 Y2" and "text FONT X Y TEXT" (relative to the printable
// area; backslash, TAB, CR and LF escaped).
#include "base/prompts.h"
#include "platform/paths.h"
#include "platform/time_source.h"
#include "printing/page_printer.h"
#include "printing/report_layout.h"
#include "printing/report_options.h"
#include "printing/report_pdf.h"
#include "printing/report_settings.h"
#include "settings/settings_store.h"
#include "store/dataset_session.h"
#include "tasklist/view_settings.h"

#include <QFile>
#include <QGuiApplication>
#include <QLocale>
#include <QPrinter>

#include <cstdio>

namespace {
class SilentPrompts final : public Prompts {
public:
    bool Confirm(const ConfirmKey&, const QString&) override { return true; }
    Answer Ask(BoxKind, Buttons, const QString&) override { return Answer::Ok; }
};

QString Escaped(QString text)
{
    text.replace(u'\\', QLatin1String("\\\\"));
    text.replace(u'\t', QLatin1String("\\t"));
    text.replace(u'\r', QLatin1String("\\r"));
    text.replace(u'\n', QLatin1String("\\n"));
    return text;
}

QString Number(double value)
{
    return QString::number(value, 'g', 17);
}

QByteArray Runs(const PagePrinter& prn)
{
    const PageGeometry& g = prn.Geometry();
    QString out = QStringLiteral("paper %1 %2 %3 %4 %5 %6\n")
                      .arg(g.paper.width())
                      .arg(g.paper.height())
                      .arg(g.dpiX)
                      .arg(g.minMargin.x())
                      .arg(g.minMargin.y())
                      .arg(prn.RecordedPenWidth());
    const QList<QFont>& fonts = prn.RecordedFonts();
    for (qsizetype f = 0; f < fonts.size(); ++f)
        out += QStringLiteral("font %1 %2\n").arg(f).arg(fonts[f].toString());
    for (int p = 0; p < prn.PageCount(); ++p) {
        const PagePrinter::RecordedPage& page = prn.Recording(p);
        out += QStringLiteral("page\n");
        for (const QLine& l : page.lines)
            out += QStringLiteral("line %1 %2 %3 %4\n")
                       .arg(l.x1())
                       .arg(l.y1())
                       .arg(l.x2())
                       .arg(l.y2());
        for (const PagePrinter::RecordedText& t : page.texts)
            out += QStringLiteral("text %1 %2 %3 %4\n")
                       .arg(t.font)
                       .arg(Number(t.at.x()), Number(t.at.y()), Escaped(t.text));
    }
    return out.toUtf8();
}
}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Tasklane PRO"));
    QCoreApplication::setOrganizationName(QStringLiteral("Kestrel Bay"));
    const QStringList args = QCoreApplication::arguments();
    if (args.size() < 4) {
        std::fprintf(stderr, "usage: tasklane_report_runs DATASET KIND RUNS [--landscape]\n");
        return 1;
    }
    const int kind = int(ReportKindNames().indexOf(args[2]));
    if (kind < 0) {
        std::fprintf(stderr, "unknown report %s\n", qPrintable(args[2]));
        return 1;
    }
    SystemTimeSource clock;
    SettingsStore store(SettingsFilePath());
    SilentPrompts prompts;
    DatasetSession session(store, clock, prompts);
    QString problem;
    if (session.OpenForCommand(args[1], DatasetSession::Access::Read, DatasetSession::AllTables,
                               &problem) != DatasetSession::CommandOpen::Ok) {
        std::fprintf(stderr, "%s\n", qPrintable(problem));
        return 2;
    }
    Workspace& ws = session.Work();
    LoadViewSettings(store, ws.Filter, ws.Sort, clock.Today());

    // The choices the command line makes without options.
    ReportOptions options;
    ApplyReportSettings(options, LoadReportSettings(store));
    options.kind = ReportKind(kind);
    options.title = ReportName(kind);
    options.landscape = args.contains(QStringLiteral("--landscape"));
    for (int m = 1; m <= 12; ++m)
        options.monthNames.append(QLocale::c().monthName(m));
    options.diary = DiaryRangeChoice::AllDays;
    options.scheduleDate = clock.Today();

    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    PagePrinter prn(clock, &printer);
    ApplyReportPreset(prn);
    BuildReport(prn, options, ws);
    QFile file(args[3]);
    if (!file.open(QIODevice::WriteOnly) || file.write(Runs(prn)) < 0) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(args[3]));
        return 2;
    }
    return 0;
}
