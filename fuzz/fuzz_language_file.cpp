// The language files' reader: any bytes load, and neither the line ends nor a byte order mark
// change what is read.
#include "base/language.h"
#include "fuzz/fuzz_support.h"

#include <QRegularExpression>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    StartFuzzApplication(argc, argv);
    return 0;
}

namespace {
// The section names and message idents the text mentions, to look up in both readings.
void Mentioned(const QString& text, QStringList& sections, QList<int>& idents)
{
    static const QRegularExpression header(QStringLiteral("^\\s*\\[(.*)\\]\\s*$"),
                                           QRegularExpression::MultilineOption);
    static const QRegularExpression ident(QStringLiteral("^\\s*(\\d{1,5})\\s*="),
                                          QRegularExpression::MultilineOption);
    for (auto m = header.globalMatch(text); m.hasNext();)
        sections.append(m.next().captured(1).trimmed());
    for (auto m = ident.globalMatch(text); m.hasNext();)
        idents.append(m.next().captured(1).toInt());
}

void RequireSame(const LanguageFile& a, const LanguageFile& b, const QStringList& sections,
                 const QList<int>& idents)
{
    Require(a.IsEmpty() == b.IsEmpty(), "the same emptiness");
    for (int id : idents)
        Require(a.Message(id) == b.Message(id), "the same message text");
    for (const QString& s : sections) {
        const QHash<QString, QString>* x = a.FormSection(s);
        const QHash<QString, QString>* y = b.FormSection(s);
        Require(!x == !y && (!x || *x == *y), "the same form texts");
        if (x) {
            for (auto it = x->cbegin(); it != x->cend(); ++it)
                Require(!it.key().isEmpty() && it.key() == it.key().trimmed(), "a clean key");
        }
    }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = QString::fromUtf8(InputBytes(data, size));
    QStringList sections;
    QList<int> idents;
    Mentioned(text, sections, idents);

    LanguageFile plain;
    plain.Parse(text);
    // The same file written on Windows: CR LF after every line, a byte order mark first
    // (unless it has one already).
    QString windows = text.startsWith(QChar(0xFEFF)) ? QString() : QString(QChar(0xFEFF));
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'\n' && (i == 0 || text[i - 1] != u'\r'))
            windows += u'\r';
        windows += text[i];
    }
    LanguageFile crlf;
    crlf.Parse(windows);
    RequireSame(plain, crlf, sections, idents);
    return 0;
}
