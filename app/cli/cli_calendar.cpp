// The calendar commands of tasklane-cli: the day info, the special days and the diary, through
// the same core code as the calendar panel and the special days editor.
#include "app/cli/cli_command.h"
#include "app/cli/cli_groups.h"

#include "base/language.h"
#include "base/message_ids.h"
#include "calendar/day_info.h"
#include "calendar/diary.h"
#include "calendar/special_rules.h"
#include "store/cli_text.h"
#include "store/notes.h"
#include "store/task_codes.h"

namespace {
// Turns the day, special and diary command words into calls on the calendar core. Run checks the
// words and options, and where a command has verbs it passes the work to one static method per
// verb. Every usage failure is returned before OpenDataset, so a mistyped command line opens no
// dataset and takes no lock. The masks here name the tables each command asks for. Reading
// commands print lines built from the Workspace tables; changing commands edit a table in memory
// and then call the matching Save of the session, whose failure becomes CliDataError.
constexpr int DayTables = int(DatasetSession::Tables::Tasks) | int(DatasetSession::Tables::Diary) |
                          int(DatasetSession::Tables::Special);
constexpr int SpecialTables = int(DatasetSession::Tables::Special);
constexpr int DiaryTables = int(DatasetSession::Tables::Diary);

// Writes the lines as they come, so whatever needs escaping must be escaped before this call. An
// empty list prints nothing, not even a line end.
void PrintLines(CliContext& c, const QStringList& lines)
{
    for (const QString& line : lines)
        c.out << line << "\n";
}

class DayCommand final : public CliCommand {
public:
    QStringList Names() const override { return {QStringLiteral("day")}; }

    CliHelp Help(const QString&) const override
    {
        return {QStringLiteral("day YYYY-MM-DD"),
                QStringLiteral("print what the calendar's day info shows for that date: the date "
                               "and weekday, the day and week numbers, the special days, an empty "
                               "line, \"Tasks to do:\" and the open tasks due that day; "
                               "in the special days and the task names a notes' line end shows "
                               "as \\n, a backslash as \\\\ and other control characters as "
                               "\\xHH")};
    }

    QList<QCommandLineOption> Options(const QString&) const override { return {}; }

    int Run(const QString& name, CliContext& c, const QCommandLineParser&,
            const QStringList& args) override
    {
        // The count is tested first, so args[0] is never read from an empty list.
        QDate date;
        if (args.size() != 1 || !ReadCliDate(args[0], date))
            return CliUsageFailure(
                c, name,
                QStringLiteral("day needs a date YYYY-MM-DD from 0100-01-01 to 9999-12-31"));
        // CliOk is 0, so the branch is taken only on failure. OpenDataset has already printed the
        // reason, and the status is passed on unchanged. The same pattern opens the dataset in
        // every command below.
        if (const int status = c.OpenDataset(DatasetSession::Access::Read, DayTables))
            return status;
        const Workspace& ws = c.Work();
        QStringList lines = DayReportLines(ws.diary, ws.specialDays, ws.tasks, date);
        // Escapes the finished report line by line, in place. A task name holding a line break or
        // a tab therefore stays on its one output line, and a name a\b shows as a\\b.
        for (QString& line : lines)
            line = EscapeCliCell(line);
        PrintLines(c, lines);
        return CliOk;
    }
};

class SpecialCommand final : public CliCommand {
public:
    QStringList Names() const override { return {QStringLiteral("special")}; }

    CliHelp Help(const QString&) const override
    {
        return {QStringLiteral("special list | special add --description TEXT --month M (--day D "
                               "| --week 1-5 --weekday 1-7) | special delete [--raw] TEXT"),
                QStringLiteral("list: print the special days, one per line: description, kind (M "
                               "a day of the month, W a weekday), month, day, week (5 the last), "
                               "weekday (1 Sunday to 7 Saturday), TAB-separated, with a notes' "
                               "line end as \\n, a backslash as \\\\ and other control "
                               "characters as \\xHH.\n"
                               "add: add a special day as the special days editor does (a "
                               "description already in the list is refused).\n"
                               "delete: delete the special day with exactly that description, "
                               "written as list writes it; with --raw as stored.")};
    }

    // The parser takes these options with every verb of the command, so Run has to refuse those
    // that do not fit the verb given.
    QList<QCommandLineOption> Options(const QString&) const override
    {
        return {CliValued("description", "TEXT"), CliValued("month", "M"),   CliValued("day", "D"),
                CliValued("week", "W"),           CliValued("weekday", "D"), CliFlag("raw")};
    }

    int Run(const QString& name, CliContext& c, const QCommandLineParser& p,
            const QStringList& args) override
    {
        // value(0) gives an empty string when no word follows the command. That matches no verb
        // and ends in the usage failure at the bottom.
        const QString verb = args.value(0);
        // Refused rather than ignored: special list --month 5 would otherwise print all months and
        // look like a filtered list.
        if (verb != QLatin1String("add") &&
            (p.isSet(QStringLiteral("description")) || p.isSet(QStringLiteral("month")) ||
             p.isSet(QStringLiteral("day")) || p.isSet(QStringLiteral("week")) ||
             p.isSet(QStringLiteral("weekday"))))
            return CliUsageFailure(c, name, QStringLiteral("the rule's options belong to add"));
        const bool raw = p.isSet(QStringLiteral("raw"));
        if (raw && verb != QLatin1String("delete"))
            return CliUsageFailure(c, name, QStringLiteral("--raw belongs to delete"));
        if (verb == QLatin1String("list") && args.size() == 1)
            return List(c);
        if (verb == QLatin1String("add") && args.size() == 1)
            return Add(c, name, p);
        // The description must arrive as one word, so one with spaces needs quotes in the shell;
        // otherwise the count is above 2 and the command is refused.
        if (verb == QLatin1String("delete") && args.size() == 2)
            return Delete(c, name, args[1], raw);
        // Reached by a missing verb, an unknown verb and a known verb with the wrong number of
        // words.
        return CliUsageFailure(c, name,
                               QStringLiteral("special needs list, add or delete DESCRIPTION"));
    }

private:
    static int List(CliContext& c)
    {
        if (const int status = c.OpenDataset(DatasetSession::Access::Read, SpecialTables))
            return status;
        PrintLines(c, SpecialRuleLines(c.Work().specialDays));
        return CliOk;
    }

    // Builds the rule completely from the options and has it checked before the dataset is opened
    // for writing, so a bad rule never holds the write lock.
    static int Add(CliContext& c, const QString& name, const QCommandLineParser& p)
    {
        // Reads an option's value as an integer and returns whether that worked. It does not tell
        // a missing option from a bad value, so the callers test isSet as well.
        auto number = [&](const char* option, int& value) {
            return ReadCellInteger(p.value(QString::fromLatin1(option)), value);
        };
        SpecialRule rule;
        rule.description = p.value(QStringLiteral("description"));
        // This also refuses an option given with an empty text.
        if (rule.description.isEmpty())
            return CliUsageFailure(c, name, QStringLiteral("add needs --description TEXT"));
        // Only checks that a number was given; the finished rule goes to ValidSpecialRule further
        // down.
        if (!p.isSet(QStringLiteral("month")) || !number("month", rule.month))
            return CliUsageFailure(c, name, QStringLiteral("add needs --month 1-12"));
        const bool byDay = p.isSet(QStringLiteral("day"));
        rule.byWeek = p.isSet(QStringLiteral("week")) || p.isSet(QStringLiteral("weekday"));
        // The two flags are equal when both forms are given or neither is. --day 3 --week 2
        // compares true with true and is refused, and so is a command with no day, week or weekday
        // at all.
        if (byDay == rule.byWeek)
            return CliUsageFailure(
                c, name, QStringLiteral("add needs either --day or --week and --weekday"));
        // The whole || chain is the second branch of the ?:, so a day rule reads only the day and
        // a week rule needs both of its numbers. --week 5 alone passes the test above, because
        // byWeek is already true, and is stopped here for the missing weekday.
        if (byDay ? !number("day", rule.day)
                  : !p.isSet(QStringLiteral("week")) || !p.isSet(QStringLiteral("weekday")) ||
                        !number("week", rule.week) || !number("weekday", rule.weekday))
            return CliUsageFailure(c, name,
                                   byDay
                                       ? QStringLiteral("--day needs a number")
                                       : QStringLiteral("add needs --week 1-5 and --weekday 1-7"));
        QString problem;
        // The check fills in the problem text, which is shown as the usage error.
        if (!ValidSpecialRule(rule, &problem))
            return CliUsageFailure(c, name, problem);
        if (const int status = c.OpenDataset(DatasetSession::Access::Write, SpecialTables))
            return status;
        // A refused rule ends here with CliDataError, before anything is saved.
        if (!AddSpecialRule(c.Work().specialDays, rule))
            return c.Fail(MessageText(msg::DescriptionInList));
        return c.Session().SaveSpecialDays() ? CliOk : CliDataError;
    }

    // Finds the rule by its description alone. The text is decoded before the dataset is opened,
    // so a bad escape is a usage error and not a failed search.
    static int Delete(CliContext& c, const QString& name, const QString& text, bool raw)
    {
        // list writes the descriptions escaped; the text copied from it names the stored one.
        const std::optional<QString> description = raw ? text : UnescapeCliCell(text);
        // Empty only when unescaping failed; with --raw the optional always holds the text, even
        // an empty one.
        if (!description)
            return CliUsageFailure(
                c, name,
                QStringLiteral("TEXT has a backslash that starts no escape: write a backslash "
                               "as \\\\, a notes' line end as \\n, a character as \\xHH, or "
                               "give --raw to name the description as stored"));
        if (const int status = c.OpenDataset(DatasetSession::Access::Write, SpecialTables))
            return status;
        StringTable& rules = c.Work().specialDays;
        // The name is escaped again for the message, so a description with control characters,
        // given with --raw or through escapes, is printed the way list shows it.
        if (!DeleteSpecialRule(rules, *description))
            return c.Fail(
                QStringLiteral("there is no special day \"%1\"").arg(EscapeCliCell(*description)));
        // Must come before the save, so that the stored table is the one without the dropped rows.
        DropEmptySpecialRows(rules);
        return c.Session().SaveSpecialDays() ? CliOk : CliDataError;
    }
};

class DiaryCommand final : public CliCommand {
public:
    QStringList Names() const override { return {QStringLiteral("diary")}; }

    CliHelp Help(const QString&) const override
    {
        return {QStringLiteral("diary get [--raw] YYYY-MM-DD | diary set [--raw] YYYY-MM-DD TEXT "
                               "| diary list [--from YYYY-MM-DD] [--to YYYY-MM-DD]"),
                QStringLiteral("get: print that day's note on one line, its line ends as \\n, a "
                               "backslash as \\\\ and other control characters as \\xHH; with "
                               "--raw the note as stored, its lines on lines of their own.\n"
                               "set: store the day's note, reading the escapes get writes (\\n "
                               "or a line break starts a new line), so that what get prints "
                               "comes back unchanged; any other backslash is refused; with --raw "
                               "TEXT is taken as it is (a line break starts a new line). An "
                               "empty TEXT removes the note.\n"
                               "list: print the date and the first line of each note, in date "
                               "order, TAB-separated, escaped as get escapes.")};
    }

    QList<QCommandLineOption> Options(const QString&) const override
    {
        return {CliValued("from", "DATE"), CliValued("to", "DATE"), CliFlag("raw")};
    }

    int Run(const QString& name, CliContext& c, const QCommandLineParser& p,
            const QStringList& args) override
    {
        const QString verb = args.value(0);
        const bool range = p.isSet(QStringLiteral("from")) || p.isSet(QStringLiteral("to"));
        if (verb != QLatin1String("list") && range)
            return CliUsageFailure(c, name, QStringLiteral("--from and --to belong to list"));
        const bool raw = p.isSet(QStringLiteral("raw"));
        if (verb == QLatin1String("list") && raw)
            return CliUsageFailure(c, name, QStringLiteral("--raw belongs to get and set"));
        QDate date;
        // Both verbs have the date as their second word, so it is read once for both. set insists
        // on a third word: removing a note takes an explicit "" as TEXT, and diary set 2024-05-01
        // with the text forgotten is refused instead of deleting the note.
        if ((verb == QLatin1String("get") && args.size() == 2) ||
            (verb == QLatin1String("set") && args.size() == 3)) {
            if (!ReadCliDate(args[1], date))
                return CliUsageFailure(c, name, QStringLiteral("a date is YYYY-MM-DD"));
            return verb == QLatin1String("get") ? Get(c, date, raw)
                                                : Set(c, name, date, args[2], raw);
        }
        if (verb == QLatin1String("list") && args.size() == 1)
            return List(c, name, p);
        return CliUsageFailure(c, name,
                               QStringLiteral("diary needs get DATE, set DATE TEXT or list"));
    }

private:
    static int Get(CliContext& c, const QDate& date, bool raw)
    {
        if (const int status = c.OpenDataset(DatasetSession::Access::Read, DiaryTables))
            return status;
        const StringTable& diary = c.Work().diary;
        // Both forms come from the same stored note: the raw one may span several lines, the other
        // is a single escaped line.
        const QString note = raw ? LoadDiaryText(diary, date) : DiaryNoteLine(diary, date);
        // A day without a note prints nothing, not an empty line, and still succeeds.
        if (!note.isEmpty())
            c.out << note << "\n";
        return CliOk;
    }

    // Brings TEXT into the form a text box would hold, then stores it. Without --raw this undoes
    // the escaping of Get, so its output can be passed back in.
    static int Set(CliContext& c, const QString& name, const QDate& date, const QString& text,
                   bool raw)
    {
        // With --raw this stays as typed, so a backslash followed by n is stored as those two
        // characters.
        QString boxText = text;
        if (!raw) {
            // get writes the notes' line ends as \n; a text box separates its lines by LF.
            const std::optional<QString> cell = UnescapeCliCell(text);
            if (!cell)
                return CliUsageFailure(
                    c, name,
                    QStringLiteral("TEXT has a backslash that starts no escape: write a "
                                   "backslash as \\\\, a new line as \\n, a character as "
                                   "\\xHH, or give --raw to store the text as it is"));
            boxText = *cell;
            // Has to follow the unescaping, which is what produces the notes' line ends: one\ntwo
            // first becomes two lines joined by NotesLineEnd, then two lines joined by LF. A real
            // line feed in TEXT is kept as it is.
            boxText.replace(NotesLineEnd, u'\n');
        }
        if (const int status = c.OpenDataset(DatasetSession::Access::Write, DiaryTables))
            return status;
        // A false result ends the command as a success without writing the diary.
        if (!StoreDiaryText(c.Work().diary, date, boxText))
            return CliOk;
        return c.Session().SaveDiary() ? CliOk : CliDataError;
    }

    static int List(CliContext& c, const QString& name, const QCommandLineParser& p)
    {
        // An end that is not given stays a null QDate and is passed to DiaryListLines like that.
        QDate from, to;
        // ReadCliDate is called only for an option that was given, so leaving one out is no error
        // while a malformed date is.
        if ((p.isSet(QStringLiteral("from")) &&
             !ReadCliDate(p.value(QStringLiteral("from")), from)) ||
            (p.isSet(QStringLiteral("to")) && !ReadCliDate(p.value(QStringLiteral("to")), to)))
            return CliUsageFailure(c, name, QStringLiteral("a date is YYYY-MM-DD"));
        if (const int status = c.OpenDataset(DatasetSession::Access::Read, DiaryTables))
            return status;
        PrintLines(c, DiaryListLines(c.Work().diary, from, to));
        return CliOk;
    }
};
}  // namespace

// The command classes are local to this file, so other files create them through these functions.
// The caller owns the returned object.
std::unique_ptr<CliCommand> MakeDayCommand()
{
    return std::make_unique<DayCommand>();
}

std::unique_ptr<CliCommand> MakeSpecialCommand()
{
    return std::make_unique<SpecialCommand>();
}

std::unique_ptr<CliCommand> MakeDiaryCommand()
{
    return std::make_unique<DiaryCommand>();
}
