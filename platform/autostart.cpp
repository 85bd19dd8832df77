#include "platform/autostart.h"

#include "platform/atomic_file.h"
#include "platform/paths.h"

#include <QDir>
#include <QFile>

namespace {
// Exec= quoting of the desktop entry format: the path in double quotes with the quote, the
// backquote, the dollar and the backslash escaped, then the backslashes of that text escaped
// once more as the string type requires.
QString QuoteExec(const QString& path)
{
    QString quoted;
    for (QChar c : path) {
        if (c == u'"' || c == u'`' || c == u'$' || c == u'\\')
            quoted += u'\\';
        quoted += c;
    }
    quoted = u'"' + quoted + u'"';
    quoted.replace(QLatin1String("\\"), QLatin1String("\\\\"));
    return quoted;
}

QString OneLine(QString text)
{
    text.replace(u'\n', u' ');
    text.replace(u'\r', u' ');
    return text;
}
}  // namespace

QString RunEntryPath()
{
    return JoinPath(AutostartFolder(), QStringLiteral("tasklane.desktop"));
}

void UpdateRunEntry(const QString& valueName, const QString& programPath)
{
    const QString file = RunEntryPath();
    if (programPath.isEmpty()) {
        QFile::remove(file);
        return;
    }
    const QString entry = QStringLiteral("[Desktop Entry]\n"
                                         "Type=Application\n"
                                         "Name=%1\n"
                                         "Exec=%2\n"
                                         "Terminal=false\n"
                                         "X-GNOME-Autostart-enabled=true\n")
                              .arg(OneLine(valueName), QuoteExec(OneLine(programPath)));
    QDir().mkpath(AutostartFolder());
    WriteFileAtomically(file, entry.toUtf8());
}
