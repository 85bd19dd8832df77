// The "Active tasks" report with notes at 100, 1,000 and 10,000 tasks: laying it out, turning
// a page of the preview at 100 %, and writing it as a PDF file as the command line does. And
// reports on one huge text (a task name, a special day, a diary note of some megabytes).
#include "platform/time_source.h"
#include "printing/page_printer.h"
#include "printing/report_layout.h"
#include "printing/report_options.h"
#include "printing/report_pdf.h"
#include "printing/ui/page_preview.h"
#include "settings/settings_store.h"
#include "store/day_number.h"
#include "store/notes.h"
#include "store/task_fields.h"
#include "store/workspace.h"

#include <QImage>
#include <QLocale>
#include <QPrinter>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {
// Times the printing code on generated data. A Data object holds a temporary folder, settings, a
// workspace filled with random but repeatable tasks and a PDF printer, and its Build lays a report
// out into the PagePrinter it is given. Three of the benchmarks call Build, either in each timed
// pass or once before page turns are timed, while the PDF benchmark hands the workspace to
// WriteReportPdf instead. Setup stays outside the timed loops. Now is the date that the due dates,
// the diary day and the fixed clock share.
const QDateTime Now(QDate(2024, 6, 12), QTime(9, 0));

// Tasks as people write them: a few words, a due date for most, notes of one to four lines
// for every other task.
void FillTasks(StringTable& table, int count)
{
    // The fixed seed gives each run of one build the same tasks, so timings can be compared. A
    // draw added or moved below shifts the ones after it and can change the page counts.
    QRandomGenerator rnd(7);
    const QStringList words = {"Call",   "garage", "Invoice", "review", "Plan", "trip",
                               "Update", "report", "Buy",     "milk",   "Fix",  "bike",
                               "Write",  "letter", "Étude",   "for",    "the",  "team"};
    auto phrase = [&](int n) {
        QStringList p;
        for (int i = 0; i < n; ++i)
            p.append(words[rnd.bounded(int(words.size()))]);
        return p.join(u' ');
    };
    table.SetRowCount(count);
    for (int r = 0; r < count; ++r) {
        table.SetCell(TaskField::Completion, r,
                      rnd.bounded(8) == 0 ? QStringLiteral("100") : QStringLiteral("0"));
        // Three to eight words with the row number joined on without a space, such as "Buy milk
        // trip12" for row 12. No word holds a digit, so the number keeps the names distinct.
        table.SetCell(TaskField::TaskName, r, phrase(3 + rnd.bounded(6)) + QString::number(r));
        // Due dates run from 100 days before Now to 299 after it. About a third also get a time,
        // as a fraction of a day in quarter hours: a draw of 42 gives 42 / 96 = 0.4375, which is
        // 10:30.
        const double due = DateToDay(Now.date().addDays(rnd.bounded(400) - 100)) +
                           (rnd.bounded(3) == 0 ? rnd.bounded(96) / 96.0 : 0);
        table.SetCell(TaskField::Due, r,
                      rnd.bounded(10) == 0 ? QStringLiteral("100000") : FormatDayNumber(due));
        table.SetCell(TaskField::Project, r, QStringLiteral("Project %1").arg(rnd.bounded(20)));
        table.SetCell(TaskField::Priority, r, QStringLiteral("2 - Medium"));
        table.SetCell(TaskField::Assignee, r, QStringLiteral("Person %1").arg(rnd.bounded(9)));
        if (r % 2 == 0) {
            QStringList notes;
            // n is drawn once, in the loop's first part; drawn in the condition, it would change
            // from line to line.
            for (int l = 0, n = 1 + rnd.bounded(4); l < n; ++l)
                notes.append(phrase(4 + rnd.bounded(14)));
            table.SetCell(TaskField::Notes, r, EncodeNotes(notes));
        }
    }
}

// Members are built in this order and destroyed in reverse. dir comes first because the settings
// file and the printer's output lie in its folder, and store and time must exist before ws is
// given them.
struct Data {
    QTemporaryDir dir;
    SettingsStore store{dir.filePath(QStringLiteral("settings.conf"))};
    FixedTimeSource time{Now};
    Workspace ws{store, time};
    ReportOptions options;
    QPrinter printer{QPrinter::HighResolution};

    explicit Data(int tasks)
    {
        FillTasks(ws.tasks, tasks);
        options.font = QFont(QStringLiteral("Arial"));
        options.font.setPointSize(9);
        options.title = QStringLiteral("Active tasks");
        // Qt's own PDF output needs no installed printer.
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(dir.filePath(QStringLiteral("bench.pdf")));
    }
    // The preset is applied before BuildReport so that it is in force while the report is laid
    // out.
    void Build(PagePrinter& prn) const
    {
        ApplyReportPreset(prn);
        BuildReport(prn, options, ws);
    }
};

void BM_LayOutActiveTasks(benchmark::State& state)
{
    Data data(int(state.range(0)));
    int pages = 0;
    for (auto _ : state) {
        // A new PagePrinter for each pass, so no pages of an earlier pass are in it; creating and
        // freeing it is part of the time.
        PagePrinter prn(data.time, &data.printer);
        data.Build(prn);
        pages = prn.PageCount();
    }
    state.counters["pages"] = pages;
}
BENCHMARK(BM_LayOutActiveTasks)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// One page turn: the next page replayed into the preview's view at 100 %.
void BM_PreviewPageTurn(benchmark::State& state)
{
    Data data(int(state.range(0)));
    PagePrinter prn(data.time, &data.printer);
    data.Build(prn);
    PagePreview view;
    view.resize(900, 700);
    view.SetDocument(&prn);
    view.SetZoomPercent(100);
    // The view is never shown: render paints its viewport into this image at once, without waiting
    // for the event loop. The image is allocated once, outside the timing.
    QImage image(view.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    int page = 1;
    for (auto _ : state) {
        // Steps through the pages and wraps: with 3 pages it goes 2, 3, 1, 2. A one-page report
        // stays on page 1, and the remainder needs at least one page.
        page = page % prn.PageCount() + 1;
        prn.SetPageNumber(page);
        view.viewport()->render(&image);
    }
    view.SetDocument(nullptr);
    state.counters["pages"] = prn.PageCount();
}
BENCHMARK(BM_PreviewPageTurn)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_WriteActiveTasksPdf(benchmark::State& state)
{
    Data data(int(state.range(0)));
    PdfReportRequest request;
    request.kind = QStringLiteral("active");
    request.pdfFile = data.dir.filePath(QStringLiteral("report.pdf"));
    for (auto _ : state) {
        // An empty string means success. data.options and data.printer are not passed, so the font
        // and title set in Data have no part here.
        if (!WriteReportPdf(request, data.ws, data.store, data.time).isEmpty())
            state.SkipWithError("the report was not written");
    }
}
BENCHMARK(BM_WriteActiveTasksPdf)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// Words of a pasted text, `bytes` long.
QString HugeText(qsizetype bytes)
{
    const QStringList words = {QStringLiteral("lorem"), QStringLiteral("ipsum"),
                               QStringLiteral("dolor"), QStringLiteral("sit"),
                               QStringLiteral("amet,"), QStringLiteral("consectetur")};
    QString text;
    text.reserve(bytes + 16);
    // Stops at the first word that reaches the length, so the text can run over by up to 11
    // characters, which the 16 spare ones cover. The cycle is seven words long with "lorem" at
    // both ends, as i = 6 gives 6 % 6 = 0. A length of 10 gives "lorem ipsum ", 12 characters.
    for (int i = 0; text.size() < bytes; ++i)
        text += words[i % 7 % words.size()] + u' ';
    return text;
}

// One report (0 active tasks, 4 special days, 5 diary) whose one text is range(1) MB long,
// word-wrapped over many pages or (range(2) 0) cut at the column's edge.
void BM_LayOutHugeText(benchmark::State& state)
{
    // No tasks to start with, so the active report needs its row 0 made below before the cells are
    // set.
    Data data(0);
    const QString text = HugeText(state.range(1) * 1'000'000);
    data.options.kind = ReportKind(state.range(0));
    data.options.wordWrap = state.range(2) != 0;
    switch (data.options.kind) {
    case ReportKind::SpecialDays:
        data.ws.specialDays.SetRow(0, {text, QStringLiteral("M"), QStringLiteral("3"),
                                       QStringLiteral("14"), QString(), QString()});
        // The C locale gives English names whatever the machine's language.
        for (int m = 1; m <= 12; ++m)
            data.options.monthNames.append(QLocale::c().monthName(m));
        break;
    case ReportKind::Diary:
        data.ws.diary.SetRow(0, {QStringLiteral("2024"), QStringLiteral("6"), QStringLiteral("12"),
                                 EncodeNotes({text})});
        // Must be the day of the row above: 2024, 6, 12 is Now's date written out, so the two
        // change together.
        data.options.diaryDay = Now.date();
        break;
    default:
        data.ws.tasks.SetRowCount(1);
        data.ws.tasks.SetCell(TaskField::Completion, 0, QStringLiteral("0"));
        data.ws.tasks.SetCell(TaskField::TaskName, 0, text);
        data.ws.tasks.SetCell(TaskField::Due, 0, QStringLiteral("100000"));
        break;
    }
    int pages = 0;
    for (auto _ : state) {
        PagePrinter prn(data.time, &data.printer);
        data.Build(prn);
        pages = prn.PageCount();
    }
    state.counters["pages"] = pages;
    state.SetBytesProcessed(state.iterations() * text.size());
}
// The lists are in the order of range(0), range(1) and range(2): 3 reports, 2 sizes and 2 wrap
// settings give 12 runs.
BENCHMARK(BM_LayOutHugeText)
    ->ArgNames({"report", "MB", "wrap"})
    ->ArgsProduct({{int(ReportKind::ActiveTasks), int(ReportKind::SpecialDays),
                    int(ReportKind::Diary)},
                   {5, 20},
                   {1, 0}})
    ->Unit(benchmark::kMillisecond);
}  // namespace
