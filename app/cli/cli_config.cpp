// tasklane-cli config: the settings store with the program's reading rules.
#include "app/cli/cli_command.h"
#include "app/cli/cli_groups.h"
#include "base/language.h"
#include "base/message_ids.h"
#include "settings/keys.h"
#include "store/cli_text.h"

namespace {
// Reads, stores and lists settings through the settings store, without opening a dataset. Run
// takes the verb off the words and hands the rest to Get, Set or List, each of which checks its
// own word count. The settings catalogue supplies types and defaults: typed reads take their
// fallback from it, and Set uses it to check and normalise a value before writing. A setting the
// catalogue does not know reads with a default of 0 and is stored exactly as given. Stored text is
// escaped only when the output is a terminal.
int CatalogueInt(const QString& section, const QString& name)
{
    const std::optional<CatalogueEntry> entry = FindCatalogueEntry(section, name);
    int value = 0;
    // Sets the value back to 0 after a failed parse, so the result does not depend on what
    // ParseInteger leaves in it.
    if (entry && !SettingsStore::ParseInteger(entry->defaultText, value))
        value = 0;
    return value;
}

class ConfigCommand final : public CliCommand {
public:
    QStringList Names() const override { return {QStringLiteral("config")}; }

    CliHelp Help(const QString&) const override
    {
        // The closing false is CliHelp::dataset, which marks the command as one that works on no
        // dataset.
        return {QStringLiteral("config get SECTION NAME [--int|--bool] | config set SECTION NAME "
                               "TEXT | config list [SECTION]"),
                QStringLiteral(
                    "get: print a setting: the stored text (an empty line when absent), or "
                    "with --int / --bool the value read by the program's rules.\n"
                    "set: store a setting as text; a value of the program's own is refused "
                    "unless it fits its type, and a boolean is stored as 1 or 0 (true, "
                    "false, yes, no, on, off, 1 and 0 are taken).\n"
                    "list: print every stored setting, or those of one section.\n"
                    "On a terminal, control characters of names and values show as list "
                    "shows them (\\xHH, a backslash as \\\\); through a pipe the text is as "
                    "stored.\n"
                    "Sections are named as in the settings file, e.g. StartUp, Size, "
                    "\"Filter\\Project\"; section and value names are compared without regard "
                    "to case."),
                false};
    }

    QList<QCommandLineOption> Options(const QString&) const override
    {
        return {{QStringLiteral("int"), QString()}, {QStringLiteral("bool"), QString()}};
    }

    int Run(const QString& name, CliContext& c, const QCommandLineParser& parser,
            const QStringList& args) override
    {
        // Must come before args[0] is read below.
        if (args.isEmpty())
            return CliUsageFailure(c, name, QStringLiteral("config needs get, set or list"));
        const QString& verb = args[0];
        const QStringList rest = args.mid(1);
        const bool asInt = parser.isSet(QStringLiteral("int"));
        const bool asBool = parser.isSet(QStringLiteral("bool"));
        // Checked once here for the other verbs, so only Get needs to be handed the two flags.
        if (verb != QLatin1String("get") && (asInt || asBool))
            return CliUsageFailure(c, name, QStringLiteral("--int and --bool belong to get"));
        if (verb == QLatin1String("get"))
            return Get(c, name, rest, asInt, asBool);
        if (verb == QLatin1String("set"))
            return Set(c, name, rest);
        if (verb == QLatin1String("list"))
            return List(c, name, rest);
        return CliUsageFailure(c, name, QStringLiteral("unknown config command ") + verb);
    }

private:
    static int Get(CliContext& c, const QString& name, const QStringList& args, bool asInt,
                   bool asBool)
    {
        if (args.size() != 2)
            return CliUsageFailure(c, name, QStringLiteral("config get needs SECTION and NAME"));
        if (asInt && asBool)
            return CliUsageFailure(c, name, QStringLiteral("give only one of --int and --bool"));
        const QString& section = args[0];
        const QString& key = args[1];
        // The plain form does not consult the catalogue: an absent setting prints an empty line
        // and not its default, the same as a setting stored with an empty text.
        if (!asInt && !asBool) {
            c.out << Shown(c, c.store.ReadString(section, key, QString())) << "\n";
            return CliOk;
        }
        const std::optional<CatalogueEntry> entry = FindCatalogueEntry(section, key);
        // One integer default serves both typed forms; for --bool any value but 0 counts as true.
        const int def = CatalogueInt(section, key);
        if (asBool) {
            c.out << (c.store.ReadBool(section, key, def != 0) ? 1 : 0) << "\n";
            return CliOk;
        }
        int value = c.store.ReadInteger(section, key, def);
        // Strict colours are read as text with a text default, then converted.
        if (entry && entry->type == SettingType::StrictColor) {
            // Replaces the value read above. An absent setting yields the default text, which
            // parses to def or falls back to it, so it ends up the same either way; a stored text
            // that is no integer also gives def.
            const QString text = c.store.ReadString(section, key, entry->defaultText);
            if (!SettingsStore::ParseInteger(text, value))
                value = def;
        }
        c.out << value << "\n";
        return CliOk;
    }

    // Checks and converts the value by its catalogue type before the write, so a refused text
    // leaves the stored setting as it was.
    static int Set(CliContext& c, const QString& name, const QStringList& args)
    {
        if (args.size() != 3)
            return CliUsageFailure(c, name,
                                   QStringLiteral("config set needs SECTION, NAME and TEXT"));
        QString text = args[2];
        if (const std::optional<CatalogueEntry> entry = FindCatalogueEntry(args[0], args[1])) {
            // Gives the text to store, or nothing when the value does not fit the type. For a
            // boolean, yes comes back as 1, and that is what gets written.
            const std::optional<QString> stored = StoredSettingText(entry->type, text);
            if (!stored)
                return c.Fail(QStringLiteral("%1 %2: ").arg(args[0], args[1]) +
                              MessageText(RefusalMessage(entry->type)) + u'"' + text + u'"');
            text = *stored;
        }
        // Reports the store's own reason when the write fails, with CliDataError as the status.
        if (!c.store.WriteString(args[0], args[1], text))
            return c.Fail(c.store.LastError());
        return CliOk;
    }

    // Picks the message for a value that StoredSettingText refused. Types without a case of their
    // own are reported as not an integer, so a new type that can be refused for another reason
    // needs a case here.
    static int RefusalMessage(SettingType type)
    {
        switch (type) {
        case SettingType::Boolean:
        case SettingType::IndexedBoolean:
            return msg::SettingNotBoolean;
        case SettingType::Color:
        case SettingType::StrictColor:
            return msg::SettingNotColor;
        default:
            return msg::SettingNotInteger;
        }
    }

    // A terminal would take control characters of the file as commands; scripts get the text.
    static QString Shown(const CliContext& c, const QString& text)
    {
        return c.OutputIsTerminal() ? EscapeCliCell(text) : text;
    }

    // Prints one name=value line per stored setting, without a heading, which is left to the
    // caller. Name and value are escaped separately, so the = between them is written as it is.
    static void ListSection(CliContext& c, const QString& section)
    {
        for (const QString& key : c.store.ReadSection(section))
            c.out << Shown(c, key) << "=" << Shown(c, c.store.ReadString(section, key, QString()))
                  << "\n";
    }

    static int List(CliContext& c, const QString& name, const QStringList& args)
    {
        if (args.size() > 1)
            return CliUsageFailure(c, name,
                                   QStringLiteral("config list takes at most one SECTION"));
        // A single section is printed without its [name] heading, unlike the full listing below.
        if (args.size() == 1) {
            ListSection(c, args[0]);
            return CliOk;
        }
        // The empty line goes before every section but the first, so the listing neither starts
        // nor ends with one.
        bool first = true;
        for (const QString& section : c.store.SectionNames()) {
            if (!first)
                c.out << "\n";
            first = false;
            // The backslash between a section and its subsection is no character of a name.
            c.out << "[" << (c.OutputIsTerminal() ? EscapeCliCells(section, u'\\') : section)
                  << "]\n";
            ListSection(c, section);
        }
        return CliOk;
    }
};
}  // namespace

std::unique_ptr<CliCommand> MakeConfigCommand()
{
    return std::make_unique<ConfigCommand>();
}
