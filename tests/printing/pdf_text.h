#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

// The text of each page of a PDF file as pdftotext lays it out.
inline QStringList PdfPageTexts(const QString& pdf, int pages)
{
    QStringList texts;
    for (int p = 1; p <= pages; ++p) {
        QProcess run;
        run.start(QStringLiteral("pdftotext"),
                  {QStringLiteral("-f"), QString::number(p), QStringLiteral("-l"),
                   QString::number(p), QStringLiteral("-layout"), pdf, QStringLiteral("-")});
        run.waitForFinished();
        texts.append(QString::fromUtf8(run.readAllStandardOutput()));
    }
    return texts;
}

// The page count pdfinfo reports, -1 when it cannot read the file.
inline int PdfPageCount(const QString& pdf)
{
    QProcess run;
    run.start(QStringLiteral("pdfinfo"), {pdf});
    run.waitForFinished();
    for (const QString& line : QString::fromUtf8(run.readAllStandardOutput()).split(u'\n'))
        if (line.startsWith(QLatin1String("Pages:")))
            return line.mid(6).trimmed().toInt();
    return -1;
}

// The page size line of pdfinfo for page `page`, such as "595.276 x 841.89 pts (A4)".
inline QString PdfPageSize(const QString& pdf, int page = 1)
{
    QProcess run;
    run.start(QStringLiteral("pdfinfo"), {QStringLiteral("-f"), QString::number(page),
                                          QStringLiteral("-l"), QString::number(page), pdf});
    run.waitForFinished();
    for (const QString& line : QString::fromUtf8(run.readAllStandardOutput()).split(u'\n'))
        if (line.startsWith(QLatin1String("Page")) && line.contains(QLatin1String("size:")))
            return line.section(u':', 1).trimmed();
    return QString();
}
