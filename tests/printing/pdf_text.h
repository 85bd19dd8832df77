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
