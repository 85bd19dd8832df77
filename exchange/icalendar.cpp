#include "exchange/icalendar.h"

#include "exchange/export_grid.h"
#include "exchange/import_rows.h"
#include "store/day_number.h"
#include "store/notes.h"
#include "store/task_codes.h"
#include "store/task_fields.h"
#include "store/text_codec.h"
#include "tasklist/view_builder.h"

#include <QCryptographicHash>
#include <QFileInfo>
#include <QHash>
#include <QTimeZone>
#include <QUrl>

#include <libical/ical.h>

#include <algorithm>
#include <array>
#include <memory>
#include <optional>

namespace {
struct ComponentFree {
    void operator()(icalcomponent* c) const { icalcomponent_free(c); }
};
using Component = std::unique_ptr<icalcomponent, ComponentFree>;

const char* const PriorityProperty = "X-TASKLANE-PRIORITY";
constexpr std::array<const char*, 3> PriorityTexts = {"1 - High", "2 - Medium", "3 - Low"};
constexpr std::array<int, 3> PriorityValues = {1, 5, 9};

// The rule of each recurrence code 1..10 (0, once, has none).
constexpr std::array<const char*, Recurrence::Count> Rules = {nullptr,
                                                              "FREQ=DAILY",
                                                              "FREQ=WEEKLY;BYDAY=MO,TU,WE,TH,FR",
                                                              "FREQ=WEEKLY;BYDAY=SA,SU",
                                                              "FREQ=WEEKLY",
                                                              "FREQ=WEEKLY;INTERVAL=2",
                                                              "FREQ=MONTHLY",
                                                              "FREQ=MONTHLY;INTERVAL=3",
                                                              "FREQ=MONTHLY;INTERVAL=6",
                                                              "FREQ=YEARLY",
                                                              "FREQ=MONTHLY;INTERVAL=2"};

constexpr int SecondsPerMinute = 60;
// Alarm units 0..3 (minutes, hours, days, weeks) in minutes.
constexpr std::array<int, 4> UnitMinutes = {1, 60, 24 * 60, 7 * 24 * 60};
// The largest lead a task holds: the task dialog's spin box and the alarm code's range stop at
// 99, so a larger amount would change when the task is next saved from the dialog.
constexpr int MaxLeadAmount = 99;

// Mark the commas and semicolons inside a category until the calendar is written: the
// library writes a list value without escaping them, which would split a project name such as
// "Smith, John" and leave "Work;Home" unescaped.
constexpr char CategoryComma = '\x01';
constexpr char CategorySemicolon = '\x02';
// A content line holds at most 75 octets before it is folded.
constexpr qsizetype FoldWidth = 75;

// A text value as UTF-8, without the control characters iCalendar text cannot hold.
QByteArray Utf8(const QString& text)
{
    QByteArray bytes = text.toUtf8();
    bytes.removeIf(
        [](char c) { return static_cast<unsigned char>(c) < 0x20 && c != '\n' && c != '\t'; });
    return bytes;
}

QString FromUtf8(const char* text)
{
    return text ? QString::fromUtf8(text) : QString();
}

icaltimetype UtcTime(const QDateTime& moment)
{
    return icaltime_from_timet_with_zone(time_t(moment.toSecsSinceEpoch()), 0,
                                         icaltimezone_get_utc_timezone());
}

// A due day number as a floating local time, or a DATE when it has no time of day.
icaltimetype FloatingTime(double day)
{
    icaltimetype t = icaltime_null_time();
    const QDate date = DayToDate(day);
    t.year = date.year();
    t.month = date.month();
    t.day = date.day();
    const QTime time = DayToTime(day);
    if (time.msecsSinceStartOfDay() == 0) {
        t.is_date = 1;
    } else {
        t.hour = time.hour();
        t.minute = time.minute();
        t.second = time.second();
    }
    return t;
}

// Whether an attachment text is already an address (a scheme of two letters or more).
bool IsUri(const QString& text)
{
    const qsizetype colon = text.indexOf(u':');
    if (colon < 2)
        return false;
    for (qsizetype i = 0; i < colon; ++i) {
        const QChar c = text[i];
        if (!(c.isLetterOrNumber() || c == u'+' || c == u'-' || c == u'.') || c.unicode() > 127)
            return false;
    }
    return text[0].isLetter();
}

QString AttachmentUri(const QString& attachment)
{
    if (IsUri(attachment))
        return attachment;
    return QString::fromUtf8(QUrl::fromLocalFile(attachment).toEncoded());
}

QString AttachmentFromUri(const QString& uri)
{
    const QUrl url(uri);
    if (url.isLocalFile())
        return url.toLocalFile();
    return uri;
}

void AddText(icalcomponent* todo, icalproperty* property)
{
    icalcomponent_add_property(todo, property);
}

void AddPriority(icalcomponent* todo, const QString& priority)
{
    const PriorityLevel level = ReadPriorityLevel(priority);
    const int index = level == PriorityLevel::High     ? 0
                      : level == PriorityLevel::Medium ? 1
                      : level == PriorityLevel::Low    ? 2
                                                       : -1;
    if (index >= 0)
        AddText(todo, icalproperty_new_priority(PriorityValues[size_t(index)]));
    if (priority.isEmpty() ||
        (index >= 0 && priority == QLatin1String(PriorityTexts[size_t(index)])))
        return;
    // Any other text travels as it is, for a program that knows it.
    icalproperty* x = icalproperty_new_x(Utf8(priority).constData());
    icalproperty_set_x_name(x, PriorityProperty);
    AddText(todo, x);
}

void AddAlarm(icalcomponent* todo, const QString& alarm, const QString& name)
{
    const AlarmCode code = ReadAlarmCode(alarm);
    icaldurationtype lead = icaldurationtype_null_duration();
    const unsigned amount = unsigned(std::max(0, code.amount));
    switch (code.unit) {
    case 1:
        lead.hours = amount;
        break;
    case 2:
        lead.days = amount;
        break;
    case 3:
        lead.weeks = amount;
        break;
    default:
        lead.minutes = amount;
        break;
    }
    lead.is_neg = amount > 0 ? 1 : 0;
    icaltriggertype trigger{};
    trigger.time = icaltime_null_time();
    trigger.duration = lead;
    icalcomponent* valarm = icalcomponent_new(ICAL_VALARM_COMPONENT);
    icalcomponent_add_property(valarm, icalproperty_new_action(ICAL_ACTION_DISPLAY));
    icalproperty* p = icalproperty_new_trigger(trigger);
    icalproperty_add_parameter(p, icalparameter_new_related(ICAL_RELATED_END));
    icalcomponent_add_property(valarm, p);
    icalcomponent_add_property(valarm, icalproperty_new_description(Utf8(name).constData()));
    icalcomponent_add_component(todo, valarm);
}

// The UID of a task: a digest of its fields, so that an unchanged task keeps it; a repeat of
// an identical task in the same file gets a number.
QByteArray TaskUid(const QStringList& fields, QHash<QByteArray, int>& seen)
{
    const QByteArray digest =
        QCryptographicHash::hash(Utf8(fields.join(u'\t')), QCryptographicHash::Sha1).toHex();
    const int repeat = seen[digest]++;
    QByteArray uid = digest.left(32);
    if (repeat > 0)
        uid += '-' + QByteArray::number(repeat + 1);
    return uid + "@tasklane";
}

struct TodoSource {
    QStringList task;  // the task-table fields
    std::optional<double> logged;
};

icalcomponent* MakeTodo(const TodoSource& source, const icaltimetype& stamp,
                        QHash<QByteArray, int>& uids, int& alarmsNotKept)
{
    const QStringList& t = source.task;
    auto field = [&t](int f) { return f < t.size() ? t[f] : QString(); };
    icalcomponent* todo = icalcomponent_new(ICAL_VTODO_COMPONENT);
    AddText(todo, icalproperty_new_uid(TaskUid(t, uids).constData()));
    AddText(todo, icalproperty_new_dtstamp(stamp));
    AddText(todo, icalproperty_new_summary(Utf8(field(TaskField::TaskName)).constData()));
    const double due = ParseDue(field(TaskField::Due));
    const bool hasDue = WholeDay(due) != NoDueDay;
    const int recurrence = ReadRecurrence(field(TaskField::Recurrence));
    const bool recurs = recurrence > 0 && recurrence < Recurrence::Count;
    if (hasDue) {
        AddText(todo, icalproperty_new_due(FloatingTime(due)));
        // A recurrence set is anchored on the start; other readers place the repeats by it.
        if (recurs)
            AddText(todo, icalproperty_new_dtstart(FloatingTime(due)));
    }
    const int percent = std::clamp(ReadCellIntegerOr(field(TaskField::Completion), 0), 0, 100);
    AddText(todo, icalproperty_new_percentcomplete(percent));
    AddText(todo, icalproperty_new_status(percent == 0     ? ICAL_STATUS_NEEDSACTION
                                          : percent == 100 ? ICAL_STATUS_COMPLETED
                                                           : ICAL_STATUS_INPROCESS));
    if (source.logged) {
        const QDateTime midnight(DayToDate(*source.logged), QTime(0, 0));
        AddText(todo, icalproperty_new_completed(UtcTime(midnight)));
    }
    AddPriority(todo, field(TaskField::Priority));
    if (!field(TaskField::Project).isEmpty()) {
        QByteArray category = Utf8(field(TaskField::Project));
        category.replace(',', CategoryComma);
        category.replace(';', CategorySemicolon);
        AddText(todo, icalproperty_new_categories(category.constData()));
    }
    if (!field(TaskField::Assignee).isEmpty())
        AddText(todo, icalproperty_new_contact(Utf8(field(TaskField::Assignee)).constData()));
    const QString notes = DecodeNotesText(field(TaskField::Notes));
    if (!notes.isEmpty())
        AddText(todo, icalproperty_new_description(Utf8(notes).constData()));
    if (!field(TaskField::Attachment).isEmpty()) {
        icalattach* attach =
            icalattach_new_from_url(Utf8(AttachmentUri(field(TaskField::Attachment))).constData());
        AddText(todo, icalproperty_new_attach(attach));
        icalattach_unref(attach);
    }
    if (recurs)
        AddText(todo,
                icalproperty_new_rrule(icalrecurrencetype_from_string(Rules[size_t(recurrence)])));
    // An alarm is a lead before the due time; without a due time it has nothing to lead.
    if (!field(TaskField::Alarm).isEmpty()) {
        if (hasDue)
            AddAlarm(todo, field(TaskField::Alarm), field(TaskField::TaskName));
        else
            ++alarmsNotKept;
    }
    return todo;
}

// The content lines of a calendar's bytes: every line break followed by a blank or a TAB is
// taken out.
QByteArray UnfoldLines(const QByteArray& bytes)
{
    QByteArray out;
    out.reserve(bytes.size());
    const qsizetype n = bytes.size();
    for (qsizetype i = 0; i < n; ++i) {
        const auto folds = [&](qsizetype at) {
            return at < n && (bytes[at] == ' ' || bytes[at] == '\t');
        };
        if (bytes[i] == '\r' && i + 1 < n && bytes[i + 1] == '\n' && folds(i + 2)) {
            i += 2;
            continue;
        }
        if (bytes[i] == '\n' && folds(i + 1)) {
            ++i;
            continue;
        }
        out += bytes[i];
    }
    return out;
}

// Appends one content line, folded after at most 75 octets and never inside a UTF-8
// character, each continuation line starting with a blank.
void AppendFolded(QByteArray& out, QByteArrayView line)
{
    qsizetype width = FoldWidth;
    while (line.size() > width) {
        qsizetype cut = width;
        while (cut > 1 && (static_cast<unsigned char>(line[cut]) & 0xC0) == 0x80)
            --cut;
        out += line.first(cut);
        out += "\r\n ";
        line = line.sliced(cut);
        width = FoldWidth - 1;
    }
    out += line;
    out += "\r\n";
}

QByteArray CalendarBytes(const QList<TodoSource>& sources, const QDateTime& now, int* alarmsNotKept)
{
    Component calendar(icalcomponent_new(ICAL_VCALENDAR_COMPONENT));
    icalcomponent_add_property(calendar.get(), icalproperty_new_version("2.0"));
    icalcomponent_add_property(
        calendar.get(),
        icalproperty_new_prodid("-//Kestrel Bay//Tasklane PRO " TASKLANE_VERSION "//EN"));
    const icaltimetype stamp = UtcTime(now);
    QHash<QByteArray, int> uids;
    int dropped = 0;
    for (const TodoSource& source : sources)
        icalcomponent_add_component(calendar.get(), MakeTodo(source, stamp, uids, dropped));
    if (alarmsNotKept)
        *alarmsNotKept = dropped;
    char* text = icalcomponent_as_ical_string_r(calendar.get());
    const QByteArray written(text);
    icalmemory_free_buffer(text);
    // The escapes make lines longer, so the lines are folded again after them.
    QByteArray bytes;
    bytes.reserve(written.size() + written.size() / 16);
    for (QByteArray line : UnfoldLines(written).split('\n')) {
        if (line.endsWith('\r'))
            line.chop(1);
        if (line.isEmpty())
            continue;
        line.replace(CategoryComma, "\\,");
        line.replace(CategorySemicolon, "\\;");
        AppendFolded(bytes, line);
    }
    return bytes;
}

// ---- reading ----

// A time of a property as a local day number; nothing for a missing or invalid time.
std::optional<double> LocalDay(const icaltimetype& t, icalproperty* property)
{
    if (icaltime_is_null_time(t) || !icaltime_is_valid_time(t))
        return std::nullopt;
    const QDate date(t.year, t.month, t.day);
    if (!date.isValid())
        return std::nullopt;
    if (t.is_date)
        return DateToDay(date);
    const QTime time(t.hour, t.minute, std::min(t.second, 59));
    QDateTime local;
    if (icaltime_is_utc(t)) {
        local = QDateTime(date, time, QTimeZone::utc()).toLocalTime();
    } else if (t.zone) {
        local = QDateTime::fromSecsSinceEpoch(qint64(icaltime_as_timet_with_zone(t, t.zone)));
    } else {
        // A TZID without a VTIMEZONE: a zone name the system may know, else floating time.
        icalparameter* tzid =
            property ? icalproperty_get_first_parameter(property, ICAL_TZID_PARAMETER) : nullptr;
        QTimeZone zone;
        if (tzid) {
            const QByteArray id = icalparameter_get_tzid(tzid);
            zone = QTimeZone(id);
            if (!zone.isValid())
                zone = QTimeZone(QTimeZone::windowsIdToDefaultIanaId(id));
        }
        local = zone.isValid() ? QDateTime(date, time, zone).toLocalTime() : QDateTime(date, time);
    }
    return DateTimeToDay(QDateTime(local.date(), local.time()));
}

std::optional<double> PropertyDay(icalcomponent* todo, icalproperty_kind kind)
{
    icalproperty* p = icalcomponent_get_first_property(todo, kind);
    if (!p)
        return std::nullopt;
    return LocalDay(icalproperty_get_datetime_with_component(p, todo), p);
}

QString ReadContact(icalcomponent* todo)
{
    icalproperty* p = icalcomponent_get_first_property(todo, ICAL_CONTACT_PROPERTY);
    return p ? FromUtf8(icalproperty_get_contact(p)) : QString();
}

QString OneLine(QString text)
{
    for (QChar& c : text) {
        if (c == u'\t' || c == u'\r' || c == u'\n')
            c = u' ';
    }
    return text;
}

QString ReadPriority(icalcomponent* todo)
{
    for (icalproperty* p = icalcomponent_get_first_property(todo, ICAL_X_PROPERTY); p;
         p = icalcomponent_get_next_property(todo, ICAL_X_PROPERTY)) {
        if (qstricmp(icalproperty_get_x_name(p), PriorityProperty) == 0)
            return OneLine(FromUtf8(icalproperty_get_x(p)));
    }
    icalproperty* p = icalcomponent_get_first_property(todo, ICAL_PRIORITY_PROPERTY);
    const int value = p ? icalproperty_get_priority(p) : 0;
    if (value >= 1 && value <= 4)
        return QString::fromLatin1(PriorityTexts[0]);
    if (value == 5)
        return QString::fromLatin1(PriorityTexts[1]);
    if (value >= 6 && value <= 9)
        return QString::fromLatin1(PriorityTexts[2]);
    return QString();
}

QString ReadCompletion(icalcomponent* todo)
{
    icalproperty* status = icalcomponent_get_first_property(todo, ICAL_STATUS_PROPERTY);
    if (status && icalproperty_get_status(status) == ICAL_STATUS_COMPLETED)
        return QStringLiteral("100");
    icalproperty* p = icalcomponent_get_first_property(todo, ICAL_PERCENTCOMPLETE_PROPERTY);
    const int percent = p ? std::clamp(icalproperty_get_percentcomplete(p), 0, 100) : 0;
    return QString::number(percent);
}

QString ReadCategory(icalcomponent* todo)
{
    icalproperty* p = icalcomponent_get_first_property(todo, ICAL_CATEGORIES_PROPERTY);
    if (!p)
        return QString();
    // The parser gives each category of a list its own property; the first one counts.
    return OneLine(FromUtf8(icalproperty_get_categories(p)));
}

QString ReadAttachment(icalcomponent* todo)
{
    for (icalproperty* p = icalcomponent_get_first_property(todo, ICAL_ATTACH_PROPERTY); p;
         p = icalcomponent_get_next_property(todo, ICAL_ATTACH_PROPERTY)) {
        icalattach* attach = icalproperty_get_attach(p);
        if (attach && icalattach_get_is_url(attach))
            return OneLine(AttachmentFromUri(FromUtf8(icalattach_get_url(attach))));
    }
    return QString();
}

bool ListEmpty(const short* list)
{
    return list[0] == ICAL_RECURRENCE_ARRAY_MAX;
}

// The weekdays of a BYDAY list as a bit set (bit 1 Sunday .. bit 7 Saturday); -1 when the list
// names positions ("1MO") that no recurrence has.
int WeekdaySet(const short* byDay)
{
    int set = 0;
    for (int i = 0; i < ICAL_BY_DAY_SIZE && byDay[i] != ICAL_RECURRENCE_ARRAY_MAX; ++i) {
        if (icalrecurrencetype_day_position(byDay[i]) != 0)
            return -1;
        set |= 1 << int(icalrecurrencetype_day_day_of_week(byDay[i]));
    }
    return set;
}

constexpr int WorkDays = (1 << 2) | (1 << 3) | (1 << 4) | (1 << 5) | (1 << 6);
constexpr int WeekEndDays = (1 << 1) | (1 << 7);

// Whether a BY list is empty or names just the value the due date has anyway.
bool OnlyValue(const short* list, std::optional<int> value)
{
    if (ListEmpty(list))
        return true;
    return value && list[0] == *value && list[1] == ICAL_RECURRENCE_ARRAY_MAX;
}

// The recurrence code of a rule, or -1 when it is none of them.
int RecurrenceOfRule(const icalrecurrencetype& r, std::optional<QDate> due)
{
    if (r.count != 0 || !icaltime_is_null_time(r.until) || !ListEmpty(r.by_second) ||
        !ListEmpty(r.by_minute) || !ListEmpty(r.by_hour) || !ListEmpty(r.by_year_day) ||
        !ListEmpty(r.by_week_no) || !ListEmpty(r.by_set_pos))
        return -1;
    const int interval = r.interval <= 0 ? 1 : r.interval;
    const int days = WeekdaySet(r.by_day);
    std::optional<int> dueWeekday, dueDay, dueMonth;
    if (due) {
        dueWeekday = DayOfWeekSundayFirst(*due);
        dueDay = due->day();
        dueMonth = due->month();
    }
    const bool monthDayOk = OnlyValue(r.by_month_day, dueDay);
    const bool monthOk = ListEmpty(r.by_month);
    switch (r.freq) {
    case ICAL_DAILY_RECURRENCE:
        if (interval != 1 || !monthDayOk || !monthOk)
            return -1;
        return days == 0             ? Recurrence::Daily
               : days == WorkDays    ? Recurrence::WeekDays
               : days == WeekEndDays ? Recurrence::WeekEnds
                                     : -1;
    case ICAL_WEEKLY_RECURRENCE:
        if (!ListEmpty(r.by_month_day) || !monthOk)
            return -1;
        if (days == WorkDays || days == WeekEndDays)
            return interval == 1 ? (days == WorkDays ? Recurrence::WeekDays : Recurrence::WeekEnds)
                                 : -1;
        if (days != 0 && !(days > 0 && (!dueWeekday || days == 1 << *dueWeekday)))
            return -1;
        return interval == 1 ? Recurrence::Weekly : interval == 2 ? Recurrence::Fortnightly : -1;
    case ICAL_MONTHLY_RECURRENCE:
        if (days != 0 || !monthDayOk || !monthOk)
            return -1;
        switch (interval) {
        case 1:
            return Recurrence::Monthly;
        case 2:
            return Recurrence::BiMonthly;
        case 3:
            return Recurrence::Quarterly;
        case 6:
            return Recurrence::HalfYearly;
        default:
            return -1;
        }
    case ICAL_YEARLY_RECURRENCE:
        if (interval != 1 || days != 0 || !monthDayOk || !OnlyValue(r.by_month, dueMonth))
            return -1;
        return Recurrence::Yearly;
    default:
        return -1;
    }
}

// The alarm code of a lead of `seconds` before the due time: the largest unit that keeps it
// exact within 0..99; empty (an alarm not kept) when there is none. A rounded or cut lead
// would ring at another time than the calendar says.
QString LeadCode(qint64 seconds)
{
    if (seconds < 0 || seconds % SecondsPerMinute != 0)
        return QString();
    const qint64 minutes = seconds / SecondsPerMinute;
    if (minutes == 0)
        return FormatAlarmCode(0, int(AlarmUnit::Minutes));
    for (int unit = int(UnitMinutes.size()) - 1; unit >= 0; --unit) {
        const int size = UnitMinutes[size_t(unit)];
        if (minutes % size == 0 && minutes / size <= MaxLeadAmount)
            return FormatAlarmCode(int(minutes / size), unit);
    }
    return QString();
}

qint64 DaySeconds(double day)
{
    return qint64(std::llround(day * 86400.0));
}

// The alarm code of one VALARM, or empty when it gives no lead before the due time.
QString AlarmOf(icalcomponent* valarm, std::optional<double> due, std::optional<double> start)
{
    icalproperty* p = icalcomponent_get_first_property(valarm, ICAL_TRIGGER_PROPERTY);
    if (!p)
        return QString();
    const icaltriggertype trigger = icalproperty_get_trigger(p);
    if (!icaltime_is_null_time(trigger.time)) {
        // A fixed moment: its distance from the due time.
        icaltimetype moment = trigger.time;
        const std::optional<double> at = LocalDay(moment, p);
        if (!due || !at)
            return QString();
        return LeadCode(DaySeconds(*due) - DaySeconds(*at));
    }
    const qint64 offset = icaldurationtype_as_int(trigger.duration);
    icalparameter* related = icalproperty_get_first_parameter(p, ICAL_RELATED_PARAMETER);
    const bool fromStart = !related || icalparameter_get_related(related) == ICAL_RELATED_START;
    // Relative to the start, with a start and a due time: the distance between them counts.
    if (fromStart && start && due)
        return LeadCode(DaySeconds(*due) - DaySeconds(*start) - offset);
    return LeadCode(-offset);
}

struct ReadTodo {
    QStringList task;
    bool recurrenceLost = false;
    bool alarmLost = false;
};

ReadTodo TodoToTask(icalcomponent* todo)
{
    ReadTodo out;
    QStringList& t = out.task;
    t = QStringList(TaskTableColumns);
    t[TaskField::Completion] = ReadCompletion(todo);
    t[TaskField::TaskName] = OneLine(FromUtf8(icalcomponent_get_summary(todo)));
    const std::optional<double> due = PropertyDay(todo, ICAL_DUE_PROPERTY);
    const bool hasDue = due && WholeDay(*due) < NoDueDay;
    t[TaskField::Due] = hasDue ? FormatDayNumber(*due) : QStringLiteral("100000");
    t[TaskField::Project] = ReadCategory(todo);
    t[TaskField::Priority] = ReadPriority(todo);
    const char* description = icalcomponent_get_description(todo);
    t[TaskField::Notes] = description ? EncodeNotesText(FromUtf8(description)) : QString();
    t[TaskField::Attachment] = ReadAttachment(todo);
    t[TaskField::Assignee] = OneLine(ReadContact(todo));

    int recurrence = Recurrence::Once;
    if (icalproperty* rule = icalcomponent_get_first_property(todo, ICAL_RRULE_PROPERTY)) {
        std::optional<QDate> dueDate;
        if (hasDue)
            dueDate = DayToDate(*due);
        recurrence = RecurrenceOfRule(icalproperty_get_rrule(rule), dueDate);
        if (recurrence < 0) {
            out.recurrenceLost = true;
            recurrence = Recurrence::Once;
        }
    }
    t[TaskField::Recurrence] = FormatRecurrence(recurrence);

    const std::optional<double> start = PropertyDay(todo, ICAL_DTSTART_PROPERTY);
    bool anyAlarm = false;
    for (icalcomponent* valarm = icalcomponent_get_first_component(todo, ICAL_VALARM_COMPONENT);
         valarm && t[TaskField::Alarm].isEmpty();
         valarm = icalcomponent_get_next_component(todo, ICAL_VALARM_COMPONENT)) {
        anyAlarm = true;
        t[TaskField::Alarm] = AlarmOf(valarm, hasDue ? due : std::nullopt, start);
    }
    out.alarmLost = anyAlarm && t[TaskField::Alarm].isEmpty();
    return out;
}

void CollectTodos(icalcomponent* component, ICalendarTasks& out)
{
    const icalcomponent_kind kind = icalcomponent_isa(component);
    if (kind == ICAL_VTODO_COMPONENT) {
        const ReadTodo todo = TodoToTask(component);
        out.tasks.append(todo.task);
        out.recurrencesNotKept += todo.recurrenceLost ? 1 : 0;
        out.alarmsNotKept += todo.alarmLost ? 1 : 0;
        return;
    }
    // Calendars (several may follow each other in one file) hold the to-dos; events, journals
    // and time zones are passed over.
    if (kind != ICAL_XROOT_COMPONENT && kind != ICAL_VCALENDAR_COMPONENT)
        return;
    out.readable = true;
    for (icalcomponent* c = icalcomponent_get_first_component(component, ICAL_ANY_COMPONENT); c;
         c = icalcomponent_get_next_component(component, ICAL_ANY_COMPONENT))
        CollectTodos(c, out);
}
}  // namespace

QByteArray TasksToICalendar(const StringTable& tasks, const QDateTime& now, int* alarmsNotKept)
{
    QList<TodoSource> sources;
    const int count = ViewTaskCount(tasks) == 0 ? 0 : tasks.RowCount();
    sources.reserve(count);
    for (int r = 0; r < count; ++r) {
        QStringList fields(TaskTableColumns);
        for (int f = 0; f < TaskTableColumns; ++f)
            fields[f] = tasks.Cell(f, r);
        sources.append({fields, std::nullopt});
    }
    return CalendarBytes(sources, now, alarmsNotKept);
}

QByteArray LogToICalendar(const StringTable& log, const QDateTime& now)
{
    QList<TodoSource> sources;
    for (int r = 1; r < log.RowCount(); ++r) {
        if (IsBlankLogRow(log, r))
            continue;
        QStringList fields(TaskTableColumns);
        fields[TaskField::Completion] = QStringLiteral("100");
        fields[TaskField::TaskName] = log.Cell(LogField::TaskName, r);
        fields[TaskField::Due] = log.Cell(LogField::Due, r);
        fields[TaskField::Project] = log.Cell(LogField::Project, r);
        fields[TaskField::Priority] = log.Cell(LogField::Priority, r);
        fields[TaskField::Notes] = log.Cell(LogField::Notes, r);
        fields[TaskField::Attachment] = log.Cell(LogField::Attachment, r);
        fields[TaskField::Assignee] = log.Cell(LogField::Assignee, r);
        std::optional<double> logged;
        double day = 0;
        if (ParseDayNumber(log.Cell(LogField::Logged, r), day) && WholeDay(day) != NoDueDay)
            logged = day;
        fields[TaskField::Spare] = log.Cell(LogField::Logged, r);  // part of the UID only
        sources.append({fields, logged});
    }
    return CalendarBytes(sources, now, nullptr);  // log entries carry no alarm
}

namespace {
// The parser takes UTF-8 only. A file is decoded as import files are: UTF-8 when it is valid
// UTF-8, else line by line UTF-8 or Windows-1252 (calendars written on Windows). Unfolded
// first: a fold may cut a UTF-8 character in two.
QByteArray CalendarUtf8(const QByteArray& bytes)
{
    QByteArray text = UnfoldLines(bytes);
    if (QByteArrayView(text).isValidUtf8())
        return text;
    text = ReadTextLines(text).join(QStringLiteral("\r\n")).toUtf8();
    text += "\r\n";
    return text;
}
}  // namespace

ICalendarTasks ReadICalendar(const QByteArray& bytes)
{
    ICalendarTasks out;
    // The parser reads up to a NUL; a file may carry a byte order mark in front.
    QByteArray text = CalendarUtf8(bytes);
    if (text.startsWith("\xEF\xBB\xBF"))
        text.remove(0, 3);
    text.replace('\0', ' ');
    Component root(icalparser_parse_string(text.constData()));
    if (root)
        CollectTodos(root.get(), out);
    return out;
}

bool IsICalendarFile(const QString& path, const QByteArray& head)
{
    if (QFileInfo(path).suffix().compare(QLatin1String("ics"), Qt::CaseInsensitive) == 0)
        return true;
    QByteArray start = head.left(64).trimmed();
    if (start.startsWith("\xEF\xBB\xBF"))
        start = start.mid(3).trimmed();
    return start.toUpper().startsWith("BEGIN:VCALENDAR");
}

ImportCount ImportICalendarTasks(StringTable& mainGrid, const ICalendarTasks& calendar)
{
    QList<QStringList> rows(calendar.tasks.crbegin(), calendar.tasks.crend());
    InsertRowsAtTop(mainGrid, rows);
    ImportCount count;
    count.rows = int(rows.size());
    count.tasks = int(std::count_if(rows.cbegin(), rows.cend(), [](const QStringList& row) {
        return !IsBlankTaskFields(row);
    }));
    return count;
}
