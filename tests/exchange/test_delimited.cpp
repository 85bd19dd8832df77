/*
 * Checks that delimited text is written and read back correctly, with tab or semicolon as the
 * separator. Table-driven slots feed FormatDelimited and ParseDelimited with whole texts, while
 * ReadInBlocks drives DelimitedReader over a buffer with small block sizes and line limits.
 * Results with several rows are mostly flattened to one string, so that an expected value fits on
 * a line. The last pair of slots checks IsValidUtf8 against hand-made byte sequences and against
 * Qt's own check.
 */
#include "base/language.h"
#include "base/message_ids.h"
#include "exchange/delimited.h"

#include <QBuffer>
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
    // A row without cells and a row with one empty cell both become an empty piece, so "a//b"
    // shows that a row is there but not which of the two it is.
    QStringList lines;
    for (const QStringList& row : rows)
        lines.append(row.join(u'|'));
    return lines.join(u'/');
}

// Every record of `bytes` read in blocks of `block` bytes, lines limited to `maxLine` bytes;
// "!" and the error end the list when the reading stops early.
QString ReadInBlocks(const QByteArray& bytes, QChar separator, qsizetype block,
                     qsizetype maxLine = DelimitedReader::MaxLineBytes)
{
    // QBuffer takes a pointer to a modifiable array, hence the copy; it is declared first so that
    // it outlives the buffer and the reader.
    QByteArray data = bytes;
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    DelimitedReader reader(buffer, separator, block, maxLine);
    QList<QStringList> rows;
    while (reader.Next()) {
        QStringList row;
        // The cells are views that own no text, so they are copied to QString before Next() moves
        // on.
        for (QUtf8StringView cell : reader.Cells())
            row.append(cell.toString());
        rows.append(row);
    }
    QString text = Flatten(rows);
    if (!reader.Error().isEmpty())
        text += "!" + reader.Error();
    return text;
}
}  // namespace

// Qt Test runs a slot once for each row that the slot of the same name ending in _data adds.
class TestDelimited : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void writes_data();
    void writes();
    void reads_data();
    void reads();
    void quotedFieldsComeBack();
    void decodesAsDataFilesAre();
    void readsAcrossBlocks_data();
    void readsAcrossBlocks();
    void limitsTheLength();
    void tellsValidUtf8_data();
    void tellsValidUtf8();
};

void TestDelimited::writes_data()
{
    QTest::addColumn<QStringList>("cells");
    QTest::addColumn<QChar>("separator");
    QTest::addColumn<QByteArray>("expected");
    // Tab output has no quoting: the semicolon and the quote go out unchanged.
    QTest::newRow("tab, separator of the other type kept")
        << QStringList{"Call Bob; ask", "x\"y"} << TabSeparator
        << QByteArray("Call Bob; ask\tx\"y\r\n");
    QTest::newRow("semicolon, plain fields as they are")
        << QStringList{"50", "Task", "", "1 - High"} << SemicolonSeparator
        << QByteArray("50;Task;;1 - High\r\n");
    QTest::newRow("semicolon, a separator in a field is quoted")
        << QStringList{"Call Bob; ask about rent", "b"} << SemicolonSeparator
        << QByteArray("\"Call Bob; ask about rent\";b\r\n");
    // The field gets outer quotes and its own quotes are doubled, so say "hi" becomes "say
    // ""hi""", while b needs none.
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
    // The second argument is the number of columns; the table has a single row, so the expected
    // bytes hold one closing CR LF.
    QCOMPARE(FormatDelimited(table, int(cells.size()), separator), expected);
}

void TestDelimited::reads_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QChar>("separator");
    QTest::addColumn<QString>("expected");
    // CR LF must count as one line end; counted as two it would put an empty row between d and e.
    QTest::newRow("line ends CR, LF, CR LF")
        << QString("a\tb\rc\nd\r\ne") << TabSeparator << QString("a|b/c/d/e");
    QTest::newRow("final line break adds no row") << QString("a\r\n") << TabSeparator << "a";
    QTest::newRow("trailing separator gives an empty last field")
        << QString("a;\r\nb") << SemicolonSeparator << QString("a|/b");
    QTest::newRow("empty line in the middle")
        << QString("a\r\n\r\nb") << TabSeparator << QString("a//b");
    QTest::newRow("shorter lines stay short")
        << QString("a;b;c\r\nd") << SemicolonSeparator << QString("a|b|c/d");
    // A line break inside quotes is read as a line feed, whatever the file uses.
    QTest::newRow("quoted separator and line break")
        << QString("\"x;y\";\"1\r\n2\"\r\nz") << SemicolonSeparator << QString("x;y|1\n2/z");
    QTest::newRow("doubled quotes")
        << QString("\"say \"\"hi\"\"\";b") << SemicolonSeparator << QString("say \"hi\"|b");
    QTest::newRow("text after the closing quote is kept")
        << QString("\"a\"b;c") << SemicolonSeparator << QString("ab|c");
    // Once the opening quote turns out to be plain text, the separator and line end after it count
    // again, which gives two rows instead of one long field.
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
    QCOMPARE(Flatten(ParseDelimited(text.toUtf8(), separator)), expected);
}

void TestDelimited::quotedFieldsComeBack()
{
    // The break inside the last cell is a lone line feed, because a quoted CR LF is read as a line
    // feed and would not compare equal.
    const QList<QStringList> rows = {{"Call Bob; ask about rent", "\"quoted\"", "plain"},
                                     {"", ";", "two\nlines"}};
    const QByteArray bytes = FormatDelimited(TableOf(rows), 3, SemicolonSeparator);
    QCOMPARE(ParseDelimited(bytes, SemicolonSeparator), rows);
}

void TestDelimited::decodesAsDataFilesAre()
{
    using Rows = QList<QStringList>;
    QCOMPARE(ParseDelimited("\xEF\xBB\xBFName\t\xC3\xA4", TabSeparator), Rows({{"Name", "ä"}}));
    // E9 followed by a space is not valid UTF-8, so the other decoding applies. Byte 80 tells
    // Windows-1252, where it is the euro sign, from Latin-1, where it is a control character.
    QCOMPARE(ParseDelimited("Caf\xE9 \x80", TabSeparator), Rows({{"Café €"}}));  // Windows-1252
}

void TestDelimited::readsAcrossBlocks_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QChar>("separator");
    QTest::addColumn<QString>("expected");
    // LF followed by CR is two line ends, unlike CR LF, hence the empty row between d and e.
    QTest::newRow("CR LF, CR and LF")
        << QByteArray("a\tb\r\nc\rd\n\re\r\n") << TabSeparator << QString("a|b/c/d//e");
    QTest::newRow("a quoted field over lines")
        << QByteArray("\"x\r\n\r\ny\";\"q\"\"r\"\r\nz;\"open\r\n") << SemicolonSeparator
        << QString("x\n\ny|q\"r/z|\"open");
    QTest::newRow("UTF-8 with its byte order mark")
        << QByteArray("\xEF\xBB\xBFK\xC3\xB6ln\t\xE2\x82\xAC\r\n") << TabSeparator
        << QString("Köln|€");
    // The encoding is chosen line by line: the bad byte in the second line must not change how the
    // first one is decoded.
    QTest::newRow("Windows-1252 line among UTF-8 ones")
        << QByteArray("K\xC3\xB6ln\r\nCaf\xE9\r\n") << TabSeparator << QString("Köln/Café");
    // The literal is split after FE because a hex escape would swallow the following "a" as
    // another digit. The length is given since the zero bytes would end the string early. D83D and
    // DE00, low byte first, form U+1F600.
    QTest::newRow("UTF-16 with a pair of surrogates")
        << QByteArray("\xFF\xFE"
                      "a\0\t\0\x3D\xD8\x00\xDE\r\0\n\0b\0",
                      16)
        << TabSeparator << QString("a|\U0001F600/b");
    // High byte first: 0061 is "a", D83D is half a pair, and a single byte is left over. The last
    // two each become U+FFFD.
    QTest::newRow("UTF-16 cut short")
        << QByteArray("\xFE\xFF\0a\xD8\x3D\0", 7) << TabSeparator << QString("a\uFFFD\uFFFD");
}

// A block of 1 cuts between all bytes, and 64 is longer than any sample, so that one gets the
// whole input at once.
void TestDelimited::readsAcrossBlocks()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QChar, separator);
    QFETCH(QString, expected);
    // Line ends, characters and byte order marks cut by the end of a block read the same.
    for (qsizetype block : {qsizetype(1), qsizetype(2), qsizetype(3), qsizetype(5), qsizetype(64)})
        QCOMPARE(ReadInBlocks(bytes, separator, block), expected);
}

void TestDelimited::limitsTheLength()
{
    const QString tooLong = "!" + MessageText(msg::ImportLineTooLong);
    // With a limit of 8 the nine-byte second line stops the reading, so x never appears. The 2
    // after the message is the number of that line.
    QCOMPARE(ReadInBlocks("short\r\n123456789\r\nx", TabSeparator, 4, 8), "short" + tooLong + "2");
    // Exactly 8 bytes still pass, so the line end is not counted. The limit also holds for a last
    // line without a line end.
    QCOMPARE(ReadInBlocks("12345678\r\n123456789", TabSeparator, 4, 8), "12345678" + tooLong + "2");
    // A quote that does not close within the limit is an ordinary character.
    const QByteArray quoted = "\"a;b\r\n1234567\r\n12345678\r\nc\"";
    // The closing quote lies more than 8 bytes on, so the text splits at the semicolon and the
    // line ends, and both quotes stay in the cells.
    QCOMPARE(ReadInBlocks(quoted, SemicolonSeparator, 4, 8), QString("\"a|b/1234567/12345678/c\""));
    QCOMPARE(ReadInBlocks(quoted, SemicolonSeparator, 4), QString("a;b\n1234567\n12345678\nc"));
}

// The macro and the moc output need just the class declaration, so members may still be defined
// below them.
QTEST_GUILESS_MAIN(TestDelimited)
#include "test_delimited.moc"

void TestDelimited::tellsValidUtf8_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("valid");
    const QByteArray ascii("sixteen ascii by");  // past the eight-byte steps
    QTest::newRow("empty") << QByteArray() << true;
    QTest::newRow("ascii") << ascii << true;
    // The sequences and their spaces take 11 bytes, so the closing ASCII starts at offset 27, off
    // the eight-byte grid.
    QTest::newRow("two, three, four bytes")
        << ascii + "\xC3\xA4 \xE2\x82\xAC \xF0\x9F\x98\x80" + ascii << true;
    // U+D7FF and U+E000 lie on either side of the surrogates, and U+10FFFF is the last code point.
    QTest::newRow("last code points")
        << QByteArray("\xED\x9F\xBF\xEE\x80\x80\xF4\x8F\xBF\xBF") << true;
    QTest::newRow("lone continuation") << ascii + "\x80" << false;
    // C1 BF would decode to U+007F, which fits in one byte; the next two rows are U+07FF and
    // U+FFFF, each also one byte too long.
    QTest::newRow("overlong two") << QByteArray("\xC1\xBF") << false;
    QTest::newRow("overlong three") << QByteArray("\xE0\x9F\xBF") << false;
    QTest::newRow("overlong four") << QByteArray("\xF0\x8F\xBF\xBF") << false;
    QTest::newRow("surrogate") << QByteArray("\xED\xA0\x80") << false;
    QTest::newRow("past U+10FFFF") << QByteArray("\xF4\x90\x80\x80") << false;
    QTest::newRow("F5 lead") << QByteArray("\xF5\x80\x80\x80") << false;
    QTest::newRow("cut at the end") << ascii + "\xE2\x82" << false;
    QTest::newRow("bad third byte") << QByteArray("\xE2\x82\x41 ") << false;
    // E9 opens a three-byte sequence, but a space follows it.
    QTest::newRow("Windows-1252 inside ascii") << ascii + "caf\xE9 au lait" + ascii << false;
}

void TestDelimited::tellsValidUtf8()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, valid);
    QCOMPARE(IsValidUtf8(bytes), valid);
    // Qt must agree with the expected value too, which guards against a mistake in the table
    // above.
    QCOMPARE(QByteArrayView(bytes).isValidUtf8(), valid);
}
