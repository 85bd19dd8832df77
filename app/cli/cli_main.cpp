// tasklane-cli: the command-line companion over the same core as the program.
#include "app/cli/cli_command.h"
#include "app/cli/cli_report_options.h"
#include "base/language.h"
#include "platform/paths.h"
#include "settings/keys.h"
#include "store/datasets.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <cstdio>
#include <cstdlib>
#include <optional>

namespace {
QTextStream& Out()
{
    static QTextStream out(stdout);
    return out;
}
QTextStream& Err()
{
    static QTextStream err(stderr);
    return err;
}

const char* const Program = "tasklane-cli";

// Breaks a text into lines of at most `width` characters at blanks; each line after the
// first starts with `indent`. Line breaks of the text are kept.
QString Wrap(const QString& text, int width, const QString& firstIndent, const QString& indent)
{
    QString out;
    bool firstLine = true;
    for (const QString& paragraph : text.split(u'\n')) {
        QString line = firstLine ? firstIndent : indent;
        firstLine = false;
        bool empty = true;
        for (const QString& word : paragraph.split(u' ', Qt::SkipEmptyParts)) {
            if (!empty && line.size() + 1 + word.size() > width) {
                out += line + u'\n';
                line = indent;
                empty = true;
            }
            if (!empty)
                line += u' ';
            line += word;
            empty = false;
        }
        out += line + u'\n';
    }
    return out;
}

// The help: built from the commands' own declarations.
QString HelpText()
{
    QString text = QStringLiteral("Usage: tasklane-cli [--dataset DIR|NAME] COMMAND [ARGUMENTS]\n"
                                  "\nCommands:\n");
    bool datasetPart = false;
    for (const CliCommand* command : CliCommands()) {
        for (const QString& name : command->Names()) {
            const CliHelp help = command->Help(name);
            if (help.synopsis.isEmpty())
                continue;
            if (help.dataset && !datasetPart) {
                datasetPart = true;
                text += QStringLiteral(
                    "\nDataset commands (on the dataset of --dataset; without it, the dataset "
                    "the program\n"
                    "opens at start):\n");
            }
            text += Wrap(help.synopsis, 96, QStringLiteral("  "), QStringLiteral("        "));
            const QString indent(22, u' ');
            text += Wrap(help.description, 96, indent, indent);
        }
    }
    text += QStringLiteral(
        "\nCommands that change a dataset take its lock and print nothing on success; reading\n"
        "works while the program has the dataset open. Options take their value as --opt VALUE\n"
        "or --opt=VALUE.\n"
        "\nOptions:\n"
        "  --dataset DIR|NAME  the dataset to work on: a DIR that contains a / or starts with\n"
        "                      ~ or . is a folder; else a NAME from the database manager, or a\n"
        "                      folder of that name here when no dataset has it\n"
        "  --help              show this help (COMMAND --help: that command's part)\n"
        "  --version           show the version\n"
        "\nExit status: 0 success, 1 wrong usage, 2 data error, 3 dataset in use, 4 the sync\n"
        "server cannot be reached.\n");
    return text;
}

CliCommand* FindCommand(const QString& name)
{
    for (CliCommand* command : CliCommands()) {
        if (command->Names().contains(name))
            return command;
    }
    return nullptr;
}

int GeneralUsage(const QString& problem)
{
    if (!problem.isEmpty())
        Err() << Program << ": " << problem << "\n";
    Err() << Program << ": usage: tasklane-cli [--dataset DIR|NAME] COMMAND [ARGUMENTS]\n"
          << Program << ": see tasklane-cli --help\n";
    return CliUsageError;
}

// Options before the command word: --dataset, --help, --version.
struct Leading {
    QString dataset;
    bool help = false;
    bool version = false;
    QStringList rest;  // the command and what follows
};

QString ReadLeading(const QStringList& args, Leading& leading)
{
    for (int i = 0; i < args.size(); ++i) {
        const QString& arg = args[i];
        if (arg == QLatin1String("--help") || arg == QLatin1String("-h")) {
            leading.help = true;
        } else if (arg == QLatin1String("--version")) {
            leading.version = true;
        } else if (arg == QLatin1String("--dataset")) {
            if (i + 1 >= args.size())
                return QStringLiteral("--dataset needs a folder or a dataset's name");
            leading.dataset = args[++i];
        } else if (arg.startsWith(QLatin1String("--dataset="))) {
            leading.dataset = arg.mid(10);
        } else if (arg.startsWith(u'-')) {
            return QStringLiteral("unknown option ") + arg;
        } else {
            leading.rest = args.mid(i);
            break;
        }
    }
    return QString();
}

// QCommandLineParser takes every word beginning with "-" for an option, which would refuse a
// negative number as a value ("config set Size Width -1"). Words that are no declared option
// are moved behind a "--", keeping their order, unless they look like an option name.
QStringList ProtectPositionals(const QStringList& words, const QList<QCommandLineOption>& options,
                               QString* problem)
{
    auto takesValue = [&](const QString& name) -> std::optional<bool> {
        for (const QCommandLineOption& o : options) {
            if (o.names().contains(name))
                return !o.valueName().isEmpty();
        }
        return std::nullopt;
    };
    QStringList optionWords;
    QStringList positional;
    for (int i = 0; i < words.size(); ++i) {
        const QString& w = words[i];
        if (w == QLatin1String("--")) {
            positional += words.mid(i + 1);
            break;
        }
        const bool looksNumeric = w.size() > 1 && w[0] == u'-' && (w[1].isDigit() || w[1] == u'.');
        if (!w.startsWith(u'-') || w.size() == 1 || looksNumeric) {
            positional.append(w);
            continue;
        }
        optionWords.append(w);
        const QString name = w.mid(w.startsWith(QLatin1String("--")) ? 2 : 1).section(u'=', 0, 0);
        const std::optional<bool> value = takesValue(name);
        if (value && *value && !w.contains(u'=')) {
            if (i + 1 >= words.size()) {
                *problem = w + QStringLiteral(" needs a value");
                return {};
            }
            optionWords.append(words[++i]);
        }
    }
    return optionWords + QStringList{QStringLiteral("--")} + positional;
}

// The report command lays pages out with fonts, which takes a graphical application.
std::unique_ptr<QCoreApplication> MakeApplication(int& argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        if (qstrcmp(argv[i], "report") == 0)
            return MakeReportApplication(argc, argv);
    }
    return std::make_unique<QCoreApplication>(argc, argv);
}

// Once a command is done its files are written and closed and only the output is pending:
// freeing the tables of a large dataset would take longer than the rest of a list. The process
// ends here; the sanitizer builds take the long way so that leak checks still see everything.
void EndWithoutTeardown(int status)
{
#if !defined(__SANITIZE_ADDRESS__)
    Out().flush();
    Err().flush();
    std::fflush(stdout);
    std::fflush(stderr);
    std::_Exit(status);
#else
    Q_UNUSED(status);
#endif
}

// The clock of the commands: the system's, or the moment TASKLANE_CLI_NOW names (ISO 8601, as
// 2027-01-05T09:30:00 or with Z or an offset), so that runs whose output holds the time
// (an iCalendar export's DTSTAMP) can be compared byte for byte. Only this program reads it.
std::unique_ptr<TimeSource> CommandClock()
{
    const QString fixed = qEnvironmentVariable("TASKLANE_CLI_NOW");
    if (!fixed.isEmpty()) {
        const QDateTime moment = QDateTime::fromString(fixed, Qt::ISODate);
        if (moment.isValid())
            return std::make_unique<FixedTimeSource>(moment.toLocalTime());
        Err() << Program << ": TASKLANE_CLI_NOW is no date and time, the clock is used\n";
    }
    return std::make_unique<SystemTimeSource>();
}

int RunCommand(CliContext& context, const QStringList& rest)
{
    const QString& name = rest[0];
    CliCommand* command = FindCommand(name);
    if (!command)
        return GeneralUsage(QStringLiteral("unknown command ") + name);
    QCommandLineParser parser;
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const QCommandLineOption dataset(QStringLiteral("dataset"), QString(), QStringLiteral("DIR"));
    const QCommandLineOption help({QStringLiteral("help"), QStringLiteral("h")}, QString());
    const QList<QCommandLineOption> options =
        QList<QCommandLineOption>{dataset, help} + command->Options(name);
    parser.addOptions(options);
    QString problem;
    const QStringList words = QStringList{QString::fromLatin1(Program)} +
                              ProtectPositionals(rest.mid(1), options, &problem);
    if (!problem.isEmpty())
        return CliUsageFailure(context, name, problem);
    if (!parser.parse(words))
        return CliUsageFailure(context, name, parser.errorText());
    if (parser.isSet(help)) {
        const CliHelp h = command->Help(name);
        context.out << "Usage: tasklane-cli " << (h.dataset ? "[--dataset DIR|NAME] " : "")
                    << h.synopsis << "\n\n"
                    << h.description << "\n";
        return CliOk;
    }
    if (parser.isSet(dataset))
        context.datasetArgument = parser.value(dataset);
    return command->Run(name, context, parser, parser.positionalArguments());
}
}  // namespace

int main(int argc, char** argv)
{
    const std::unique_ptr<QCoreApplication> app = MakeApplication(argc, argv);
    QCoreApplication::setApplicationName(QString::fromLatin1(ProductName));
    QCoreApplication::setOrganizationName(QString::fromLatin1(MakerName));
    const QStringList args = QCoreApplication::arguments().mid(1);
    Leading leading;
    const QString problem = ReadLeading(args, leading);
    int status = CliOk;
    if (!problem.isEmpty()) {
        status = GeneralUsage(problem);
    } else if (leading.help) {
        Out() << HelpText();
    } else if (leading.version) {
        Out() << ProductName << " " << TASKLANE_VERSION << "\n";
    } else if (leading.rest.isEmpty()) {
        status = GeneralUsage(QString());
    } else {
        const std::unique_ptr<TimeSource> clock = CommandClock();
        SettingsStore store(SettingsFilePath());
        CliContext context(Out(), Err(), store, *clock);
        context.datasetArgument = leading.dataset;
        status = RunCommand(context, leading.rest);
        EndWithoutTeardown(status);
    }
    Out().flush();
    Err().flush();
    return status;
}
