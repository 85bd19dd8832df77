#include "exchange/delimited.h"

#include <QTest>

namespace {
StringTable TableOf(const QList<QStringList>& rows)
{
    StringTable t(0);
    t.Assign(rows);
    return t;
}

// Rows joined with "|" between cells and "/" between rows, so a case fits on one line.
QString Flatten(const QList<QStringList>& rows)
{
    QStringList lines;
    for (const QStringList& row : rows)
        lines.append(row.join(u'|'));
    return lines.join(u'/');
}
}  // namespace

class TestDelimited : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void writes_data();
    void writes();
    void reads_data();
    void reads();
    void quotedFieldsComeBack();
    void decodesAsDataFilesAre();
};

void TestDelimited::writes_data()
{
    QTest::addColumn<QStringList>("cells");
    QTest::addColumn<QChar>("separator");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("tab, separator of the other type kept")
        << QStringList{"Call Bob; ask", "x\"y"} << TabSeparator
        << QByteArray("Call Bob; ask\tx\"y\r\n");
    QTest::newRow("semicolon, plain fields as they are")
        << QStringList{"50", "Task", "", "1 - High"} << SemicolonSeparator
        << QByteArray("50;Task;;1 - High\r\n");
    QTest::newRow("semicolon, a separator in a field is quoted")
        << QStringList{"Call Bob; ask about rent", "b"} << SemicolonSeparator
        << QByteArray("\"Call Bob; ask about rent\";b\r\n");
    QTest::newRow("semicolon, quotes doubled")
        << QStringList{"say \"hi\"", "b"} << SemicolonSeparator
        << QByteArray("\"say \"\"hi\"\"\";b\r\n");
    QTest::newRow("semicolon, a line break is quoted")
        << QStringList{"a\nb"} << SemicolonSeparator << QByteArray("\"a\nb\"\r\n");
    QTest::newRow("utf-8") << QStringList{"Étude", "Zahnärztin"} << TabSeparator
                           << QByteArray("\xC3\x89tude\tZahn\xC3\xA4rztin\r\n");
}

void TestDelimited::writes()
{
    QFETCH(QStringList, cells);
    QFETCH(QChar, separator);
    QFETCH(QByteArray, expected);
    const StringTable table = TableOf({cells});
    QCOMPARE(FormatDelimited(table, int(cells.size()), separator), expected);
}

void TestDelimited::reads_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QChar>("separator");
    QTest::addColumn<QString>("expected");
    QTest::newRow("line ends CR, LF, CR LF")
        << QString("a\tb\rc\nd\r\ne") << TabSeparator << QString("a|b/c/d/e");
    QTest::newRow("final line break adds no row") << QString("a\r\n") << TabSeparator << "a";
    QTest::newRow("trailing separator gives an empty last field")
        << QString("a;\r\nb") << SemicolonSeparator << QString("a|/b");
    QTest::newRow("empty line in the middle")
        << QString("a\r\n\r\nb") << TabSeparator << QString("a//b");
    QTest::newRow("shorter lines stay short")
        << QString("a;b;c\r\nd") << SemicolonSeparator << QString("a|b|c/d");
    QTest::newRow("quoted separator and line break")
        << QString("\"x;y\";\"1\r\n2\"\r\nz") << SemicolonSeparator << QString("x;y|1\r\n2/z");
    QTest::newRow("doubled quotes")
        << QString("\"say \"\"hi\"\"\";b") << SemicolonSeparator << QString("say \"hi\"|b");
    QTest::newRow("text after the closing quote is kept")
        << QString("\"a\"b;c") << SemicolonSeparator << QString("ab|c");
    QTest::newRow("a quote that never closes is a character")
        << QString("\"open;b\r\nc") << SemicolonSeparator << QString("\"open|b/c");
    QTest::newRow("tab files have no quoting")
        << QString("\"x\ty\"\tz") << TabSeparator << QString("\"x|y\"|z");
}

void TestDelimited::reads()
{
    QFETCH(QString, text);
    QFETCH(QChar, separator);
    QFETCH(QString, expected);
    QCOMPARE(Flatten(ParseDelimited(text, separator)), expected);
}

void TestDelimited::quotedFieldsComeBack()
{
    const QList<QStringList> rows = {{"Call Bob; ask about rent", "\"quoted\"", "plain"},
                                     {"", ";", "two\nlines"}};
    const QByteArray bytes = FormatDelimited(TableOf(rows), 3, SemicolonSeparator);
    QCOMPARE(ParseDelimited(QString::fromUtf8(bytes), SemicolonSeparator), rows);
}

void TestDelimited::decodesAsDataFilesAre()
{
    QCOMPARE(DecodeExchangeBytes("\xEF\xBB\xBFName\t\xC3\xA4"), QString("Name\tä"));
    QCOMPARE(DecodeExchangeBytes("Caf\xE9 \x80"), QString("Café €"));  // Windows-1252
}

QTEST_GUILESS_MAIN(TestDelimited)
#include "test_delimited.moc"
