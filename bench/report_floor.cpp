// The floor of the PDF report: a plain QPdfWriter program that draws given text runs and lines
// at given positions, nothing else (no layout, no measuring):
//   tasklane_report_floor RUNS OUT.pdf
// RUNS comes from tasklane_report_runs (the same pages `tasklane-cli report` lays out), so
// bench/report_compare.py can time the two whole processes side by side.
#include <QFile>
#include <QFont>
#include <QGuiApplication>
#include <QList>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPen>

#include <cstdio>

namespace {
// Works in one left-to-right pass, so an escaped backslash is used up before the character after
// it is looked at: backslash, backslash, n gives a backslash and an n, not a newline. An unknown
// escape yields its second character, and a lone backslash at the end is kept.
QString Unescaped(QStringView text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != u'\\' || i + 1 == text.size()) {
            out += text[i];
            continue;
        }
        const QChar c = text[++i];
        out += c == u'n' ? QChar(u'\n') : c == u't' ? QChar(u'\t') : c == u'r' ? QChar(u'\r') : c;
    }
    return out;
}

// `font` is an index into the fonts list, which is numbered by the order of the font records.
struct Text {
    int font;
    QPointF at;
    QString text;
};
struct Page {
    QList<QLine> lines;
    QList<Text> texts;
};
}  // namespace

int main(int argc, char** argv)
{
    // Has to come before the QGuiApplication is constructed, which is when Qt picks its platform
    // plugin; offscreen needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: tasklane_report_floor RUNS OUT.pdf\n");
        return 1;
    }
    QFile in(QString::fromLocal8Bit(argv[1]));
    if (!in.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", argv[1]);
        return 2;
    }
    const QString all = QString::fromUtf8(in.readAll());
    int width = 0, height = 0, dpi = 300, marginX = 0, marginY = 0, pen = 1;
    QList<QFont> fonts;
    QList<Page> pages;
    // The views point into `all`, so it must outlive the loop. Records of an unknown kind are
    // ignored.
    for (QStringView line : QStringView(all).split(u'\n', Qt::SkipEmptyParts)) {
        if (line.startsWith(u"text ")) {
            const QList<QStringView> w = line.split(u' ');
            // The text may itself hold spaces, so it is cut by offset: the first four fields plus
            // their four separators. For "text 0 10 20 a b" that is 4+1+2+2+4 = 13, leaving "a b".
            const qsizetype textStart = w[0].size() + w[1].size() + w[2].size() + w[3].size() + 4;
            pages.last().texts.append({w[1].toInt(), QPointF(w[2].toDouble(), w[3].toDouble()),
                                       Unescaped(line.mid(textStart))});
        } else if (line.startsWith(u"line ")) {
            const QList<QStringView> w = line.split(u' ');
            pages.last().lines.append(
                QLine(w[1].toInt(), w[2].toInt(), w[3].toInt(), w[4].toInt()));
        } else if (line == u"page") {
            // Text and line records belong to the latest page, so a page record must precede them.
            pages.append(Page());
        } else if (line.startsWith(u"font ")) {
            // The search starts just past "font ", so it skips one field and keeps the spaces
            // inside the description.
            const qsizetype at = line.indexOf(u' ', 5);
            QFont f;
            f.fromString(line.mid(at + 1).toString());
            fonts.append(f);
        } else if (line.startsWith(u"paper ")) {
            const QList<QStringView> w = line.split(u' ');
            width = w[1].toInt();
            height = w[2].toInt();
            dpi = w[3].toInt();
            marginX = w[4].toInt();
            marginY = w[5].toInt();
            pen = w[6].toInt();
        }
    }

    QPdfWriter writer(QString::fromLocal8Bit(argv[2]));
    writer.setResolution(dpi);
    // Pixels become points at 72 per inch: 2480 at 300 dpi is 595.2. ExactMatch avoids snapping to
    // a merely similar standard size.
    const QPageSize size(QSizeF(width * 72.0 / dpi, height * 72.0 / dpi), QPageSize::Point,
                         QString(), QPageSize::ExactMatch);
    // The painter starts at the printable area, as the recordings do.
    const QMarginsF margins(marginX * 72.0 / dpi, marginY * 72.0 / dpi, marginX * 72.0 / dpi,
                            marginY * 72.0 / dpi);
    writer.setPageLayout(QPageLayout(size, QPageLayout::Portrait, margins, QPageLayout::Point));
    QPainter painter(&writer);
    for (qsizetype p = 0; p < pages.size(); ++p) {
        // The painter already starts on a first page.
        if (p > 0)
            writer.newPage();
        painter.save();
        painter.setPen(QPen(Qt::black, pen, Qt::SolidLine, Qt::SquareCap));
        painter.drawLines(pages[p].lines);
        // Reset for each page, because restore() also drops the font set below.
        int font = -1;
        for (const Text& t : pages[p].texts) {
            if (t.font != font) {
                font = t.font;
                painter.setFont(fonts[font]);
            }
            painter.drawText(t.at, t.text);
        }
        painter.restore();
    }
    // Ending explicitly finishes the PDF and lets a failure reach the exit code.
    return painter.end() ? 0 : 2;
}
