// tasklane-cli: the command-line companion over the same core as the program.
#include "app/cli_common.h"
#include "platform/paths.h"
#include "settings/keys.h"
#include "settings/settings_store.h"

#include <QCoreApplication>
#include <QStringList>
#include <QTextStream>

#include <cstdio>
#include <cstdlib>

namespace {
// Short names for the shared exit codes, so the config functions and main return the same numbers
// as the dataset commands; the usage text below documents them for scripts.
enum Status { Ok = CliOk, UsageError = CliUsageError, DataError = CliDataError };

// Hands out the one stream that CliOut owns, so text written through either name shares a buffer,
// keeps its order and is covered by one flush.
QTextStream& Out()
{
    return CliOut();
}
QTextStream& Err()
{
    return CliErr();
}

// Kept by hand: a command or option added to the dispatch below appears here only when it is
// written in. Backslashes are doubled for the compiler, so \\xHH prints as \xHH.
const char* const UsageText =
    "Usage: tasklane-cli [--dataset DIR] COMMAND [ARGUMENTS]\n"
    "\n"
    "Commands:\n"
    "  config get SECTION NAME [--int|--bool]\n"
    "                      print a setting: the stored text (an empty line when absent),\n"
    "                      or with --int / --bool the value read by the program's rules\n"
    "  config set SECTION NAME TEXT\n"
    "                      store a setting as text\n"
    "  config list [SECTION]\n"
    "                      print every stored setting, or those of one section\n"
    "\n"
    "Dataset commands (need --dataset DIR, the folder of a dataset):\n"
    "  list [--project NAME]... [--assignee NAME]... [--deadline CHOICE] [--hide-completed]\n"
    "       [--sort KIND[:desc] | --sort3 KIND[:desc][,KIND[:desc][,KIND[:desc]]]]\n"
    "       [--saved-view] [--format tsv|raw|table] [--with-row]\n"
    "                      print the task list as the program builds it; CHOICE is one of\n"
    "                      all none today tomorrow week nextweek month recurring, KIND one of\n"
    "                      completed name due project priority assignee time.\n"
    "                      tsv: the 11 stored cells with the notes' line ends as \\n, a\n"
    "                      backslash as \\\\ and other control characters as \\xHH; raw: the\n"
    "                      cells exactly as stored; table: aligned columns, line ends as\n"
    "                      \" \u23CE \" and no other control characters\n"
    "  add --name TEXT [--due YYYY-MM-DD[THH:MM]] [--project P] [--assignee A]\n"
    "      [--priority TEXT] [--percent N] [--recurrence CODE|NAME]\n"
    "      [--alarm N:minutes|hours|days|weeks] [--notes TEXT] [--attach PATH]\n"
    "                      add a task as the task dialog does\n"
    "  check ROW | uncheck ROW | delete ROW | roll ROW\n"
    "                      act on the task in that row of the tasks file: ROW is the number\n"
    "                      list --with-row prints first; --due none adds a task without a date\n"
    "Commands that change tasks take the dataset's lock and print nothing on success.\n"
    "\n"
    "Options:\n"
    "  --help              show this help\n"
    "  --version           show the version\n"
    "\n"
    "Sections are named as in the settings file, e.g. StartUp, Size, \"Filter\\Project\";\n"
    "section and value names are compared without regard to case.\n"
    "Exit status: 0 success, 1 wrong usage, 2 data error, 3 dataset in use.\n";

int Usage(const QString& problem)
{
    return CliUsage(problem);
}

// The setting's default as a number, or 0 when the catalogue has no such entry or its default text
// is not an integer.
int CatalogueInt(const QString& section, const QString& name)
{
    const std::optional<CatalogueEntry> entry = FindCatalogueEntry(section, name);
    int value = 0;
    // Set back to 0 so that the result does not depend on what a failed parse leaves in value.
    if (entry && !SettingsStore::ParseInteger(entry->defaultText, value))
        value = 0;
    return value;
}

// args is what follows "get": section, name and at most one type option. The option is examined
// only after the plain-text case, so an unknown one ends in the usage error at the bottom.
int ConfigGet(SettingsStore& store, const QStringList& args)
{
    if (args.size() < 2 || args.size() > 3)
        return Usage(QStringLiteral("config get needs SECTION and NAME"));
    const QString& section = args[0];
    const QString& name = args[1];
    const QString type = args.size() == 3 ? args[2] : QString();
    // The catalogue is not consulted here: an absent setting prints an empty line, not its
    // default.
    if (type.isEmpty()) {
        Out() << store.ReadString(section, name, QString()) << "\n";
        return Ok;
    }
    // Looked up here as well because CatalogueInt returns only the number, while the --int branch
    // needs the entry's type and default text.
    const std::optional<CatalogueEntry> entry = FindCatalogueEntry(section, name);
    const int def = CatalogueInt(section, name);
    if (type == QLatin1String("--int")) {
        int value = store.ReadInteger(section, name, def);
        // Strict colours are read as text with a text default, then converted.
        if (entry && entry->type == SettingType::StrictColor) {
            // Replaces the value read above. An absent setting yields the default text, which is
            // then parsed; stored text that does not parse falls back to def.
            const QString text = store.ReadString(section, name, entry->defaultText);
            if (!SettingsStore::ParseInteger(text, value))
                value = def;
        }
        Out() << value << "\n";
        return Ok;
    }
    if (type == QLatin1String("--bool")) {
        // The numeric default becomes a truth value: a default of 1 reads as true, while 0, a
        // missing entry or an unparsable default reads as false. The output is 1 or 0, never a
        // word.
        Out() << (store.ReadBool(section, name, def != 0) ? 1 : 0) << "\n";
        return Ok;
    }
    return Usage(QStringLiteral("unknown type option ") + type);
}

// TEXT has to arrive as one argument, so a value with spaces must be quoted in the shell. The
// names are not checked against the catalogue.
int ConfigSet(SettingsStore& store, const QStringList& args)
{
    if (args.size() != 3)
        return Usage(QStringLiteral("config set needs SECTION, NAME and TEXT"));
    if (!store.WriteString(args[0], args[1], args[2])) {
        Err() << "tasklane-cli: " << store.LastError() << "\n";
        return DataError;
    }
    return Ok;
}

// Values are printed as stored text, without defaults or conversion. When the store returns no
// names for the section, nothing is printed and the caller still reports success.
void ListSection(SettingsStore& store, const QString& section)
{
    for (const QString& name : store.ReadSection(section))
        Out() << name << "=" << store.ReadString(section, name, QString()) << "\n";
}

int ConfigList(SettingsStore& store, const QStringList& args)
{
    if (args.size() > 1)
        return Usage(QStringLiteral("config list takes at most one SECTION"));
    if (args.size() == 1) {
        ListSection(store, args[0]);
        return Ok;
    }
    // Puts a blank line between sections, but none before the first or after the last. The
    // single-section form above prints no header at all.
    bool first = true;
    for (const QString& section : store.SectionNames()) {
        if (!first)
            Out() << "\n";
        first = false;
        Out() << "[" << section << "]\n";
        ListSection(store, section);
    }
    return Ok;
}

int Config(const QStringList& args)
{
    if (args.isEmpty())
        return Usage(QStringLiteral("config needs get, set or list"));
    // Opened after the empty check, so a bare "config" ends in the usage error without touching
    // the settings.
    SettingsStore store(SettingsFilePath());
    const QString& verb = args[0];
    const QStringList rest = args.mid(1);
    if (verb == QLatin1String("get"))
        return ConfigGet(store, rest);
    if (verb == QLatin1String("set"))
        return ConfigSet(store, rest);
    if (verb == QLatin1String("list"))
        return ConfigList(store, rest);
    return Usage(QStringLiteral("unknown config command ") + verb);
}
// Once a dataset command is done its files are written and closed and only the output is
// pending: freeing its tables would take longer than the rest of a large list. The process
// ends here; the sanitizer builds take the long way so that leak checks still see everything.
int EndWithoutTeardown(int status)
{
#if !defined(__SANITIZE_ADDRESS__)
    // _Exit runs no destructors and does not promise to flush stdio, so both layers are emptied by
    // hand, in this order: first the text streams into the C streams, then those to the system.
    // Reversed, the last output would be lost.
    CliOut().flush();
    CliErr().flush();
    std::fflush(stdout);
    std::fflush(stderr);
    std::_Exit(status);
#endif
    // Reached only in address-sanitizer builds, where the dataset is then destroyed normally and
    // main does the final flush.
    return status;
}

// Each command runs to its end as the argument of EndWithoutTeardown, which then ends the process.
// In ordinary builds the destructor of dataset therefore does not run after a command, and work
// placed there would be skipped.
int DatasetCommand(const QString& folder, const QStringList& args)
{
    if (args.isEmpty())
        return Usage(QStringLiteral("--dataset needs a command"));
    // Constructed before the command name is compared, so an unknown command gets this far too; it
    // then returns normally and the dataset is destroyed.
    CliDataset dataset(folder);
    const QString& command = args[0];
    const QStringList rest = args.mid(1);
    if (command == QLatin1String("list"))
        return EndWithoutTeardown(CliList(dataset, rest));
    if (command == QLatin1String("add"))
        return EndWithoutTeardown(CliAdd(dataset, rest));
    if (command == QLatin1String("check"))
        return EndWithoutTeardown(CliSetCompletion(dataset, rest, true));
    if (command == QLatin1String("uncheck"))
        return EndWithoutTeardown(CliSetCompletion(dataset, rest, false));
    if (command == QLatin1String("delete"))
        return EndWithoutTeardown(CliDelete(dataset, rest));
    if (command == QLatin1String("roll"))
        return EndWithoutTeardown(CliRoll(dataset, rest));
    return Usage(QStringLiteral("unknown command ") + command);
}
}  // namespace

QTextStream& CliOut()
{
    // Created at the first call and shared by all later ones.
    static QTextStream out(stdout);
    return out;
}

QTextStream& CliErr()
{
    static QTextStream err(stderr);
    return err;
}

// Returns the status so that callers can report and leave in one statement. An empty problem
// prints the help text alone.
int CliUsage(const QString& problem)
{
    if (!problem.isEmpty())
        CliErr() << "tasklane-cli: " << problem << "\n";
    CliErr() << UsageText;
    CliErr().flush();
    return CliUsageError;
}

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QString::fromLatin1(ProductName));
    QCoreApplication::setOrganizationName(QString::fromLatin1(MakerName));
    QStringList args = QCoreApplication::arguments().mid(1);
    int status = Ok;
    // Tested first because every later branch reads args[0]. Without arguments the help goes to
    // the error stream with a failure status; --help sends it to standard output with success.
    if (args.isEmpty()) {
        status = Usage(QString());
    } else if (args[0] == QLatin1String("--help") || args[0] == QLatin1String("-h")) {
        Out() << UsageText;
    } else if (args[0] == QLatin1String("--version")) {
        Out() << ProductName << " " << TASKLANE_VERSION << "\n";
    } else if (args[0] == QLatin1String("config")) {
        status = Config(args.mid(1));
    } else if (args[0] == QLatin1String("--dataset")) {
        // Recognized only as the first argument. For "--dataset DIR list --format raw", args[1] is
        // DIR and mid(2) passes on list, --format and raw.
        status = args.size() < 2 ? Usage(QStringLiteral("--dataset needs a folder"))
                                 : DatasetCommand(args[1], args.mid(2));
    } else {
        status = Usage(QStringLiteral("unknown command ") + args[0]);
    }
    // Needed for the config, help and version output, and for usage errors; a completed dataset
    // command has normally ended the process before this.
    Out().flush();
    Err().flush();
    return status;
}
