/*
 * Turns what a server sends into short text for people, and certificate digests into one
 * comparable notation. ServerWords tries the elements of a DAV error first, then a page title or
 * the first line, masks the secret and passes the result through PrintableText. Because
 * NormalizeFingerprint ends in FormatFingerprint, a fingerprint given as text and a computed one
 * can be matched by plain comparison.
 */
#include "sync/dav_error.h"

#include <QRegularExpression>
#include <QXmlStreamReader>

QString PrintableText(const QString& text, int limit)
{
    QString out;
    out.reserve(qMin(text.size(), limit + 1));
    bool blank = false;
    for (const QChar c : text) {
        const bool space = c.isSpace() || c.category() == QChar::Other_Control ||
                           c.category() == QChar::Other_Format;
        if (space) {
            // A run of blanks is noted here and written before the next visible character, so
            // those at either end vanish: "\n a\t\tb " becomes "a b".
            blank = !out.isEmpty();
            continue;
        }
        if (blank)
            out += u' ';
        blank = false;
        out += c;
        if (out.size() >= limit) {
            out += QChar(0x2026);
            break;
        }
    }
    return out;
}

namespace {
// The local names of the children of a DAV error element: the preconditions that failed.
QString ErrorElements(const QByteArray& body)
{
    QXmlStreamReader xml(body);
    QStringList names;
    int depth = 0;
    bool isError = false;
    while (!xml.atEnd()) {
        const QXmlStreamReader::TokenType t = xml.readNext();
        if (t == QXmlStreamReader::StartElement) {
            ++depth;
            if (depth == 1)
                isError = xml.name() == QLatin1String("error");
            else if (depth == 2 && isError)
                names.append(xml.name().toString());
        } else if (t == QXmlStreamReader::EndElement) {
            --depth;
        } else if (t == QXmlStreamReader::DTD) {
            return QString();
        }
    }
    // Names gathered from a body that turns out malformed are dropped, and ServerWords goes on to
    // the plain text.
    if (xml.hasError() || !isError)
        return QString();
    return names.join(QStringLiteral(", "));
}
}  // namespace

QString ServerWords(const QByteArray& body, const QByteArray& contentType, const QByteArray& secret)
{
    QString words;
    const QByteArray type = contentType.toLower();
    if (type.contains("xml"))
        words = ErrorElements(body);
    if (words.isEmpty()) {
        QString text = QString::fromUtf8(body);
        if (type.contains("html") || text.trimmed().startsWith(u'<')) {
            // A page: its title or first heading says most.
            static const QRegularExpression title(
                QStringLiteral("<(title|h1)[^>]*>(.*?)</\\1>"),
                QRegularExpression::CaseInsensitiveOption |
                    QRegularExpression::DotMatchesEverythingOption);
            const QRegularExpressionMatch m = title.match(text);
            static const QRegularExpression tag(QStringLiteral("<[^>]*>"));
            if (m.hasMatch())
                text = m.captured(2).simplified();
            else
                text.remove(tag);
        }
        words = text.section(u'\n', 0, 0, QString::SectionSkipEmpty);
    }
    // Masking comes before PrintableText cuts the text, since half a secret would no longer match.
    // An empty secret would match at every position, hence the test.
    if (!secret.isEmpty())
        words.replace(QString::fromUtf8(secret), QStringLiteral("***"));
    return PrintableText(words);
}

QString FormatFingerprint(const QByteArray& digest)
{
    return QString::fromLatin1(digest.toHex(':').toUpper());
}

QString NormalizeFingerprint(const QString& text)
{
    QString hex;
    for (const QChar c : text) {
        if (c == u':' || c == u' ' || c == u'-')
            continue;
        if (!isxdigit(c.toLatin1()) || c.unicode() > 127)
            return QString();
        hex += c;
    }
    if (hex.size() != 64)
        return QString();
    // The way through bytes evens out case and separators: the pairs "ab-0c" come out as "AB:0C".
    return FormatFingerprint(QByteArray::fromHex(hex.toLatin1()));
}
