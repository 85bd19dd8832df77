/*
 * Converts between the text of stored task cells and the numbers behind them. Integer cells go
 * through ReadCellInteger, and the code readers built on it turn unreadable text into 0 instead of
 * reporting it. An alarm cell passes from ReadAlarmCode to AlarmUnitDays, which yields its lead in
 * days.
 */
#include "store/task_codes.h"

#include <limits>

bool ReadCellInteger(QStringView text, int& value)
{
    QStringView t = text.trimmed();
    if (t.isEmpty())
        return false;
    bool negative = false;
    qsizetype i = 0;
    if (t[0] == u'-' || t[0] == u'+') {
        negative = t[0] == u'-';
        i = 1;
    }
    if (i >= t.size())
        return false;
    qint64 v = 0;
    for (; i < t.size(); ++i) {
        const char16_t c = t[i].unicode();
        if (c < '0' || c > '9')
            return false;
        v = v * 10 + (c - '0');
        // Tested after each digit, so v cannot overflow however long the text is. One past the int
        // maximum gets through because -2147483648 needs it; 2147483648 without a minus is refused
        // below.
        if (v > qint64(std::numeric_limits<int>::max()) + 1)
            return false;
    }
    if (negative)
        v = -v;
    if (v > std::numeric_limits<int>::max() || v < std::numeric_limits<int>::min())
        return false;
    value = int(v);
    return true;
}

int ReadCellIntegerOr(QStringView text, int fallback)
{
    int v;
    // ReadCellInteger sets v only when it returns true, so the uninitialised v is never read.
    return ReadCellInteger(text, v) ? v : fallback;
}

PriorityLevel ReadPriorityLevel(QStringView priority)
{
    const QStringView head = priority.left(3);
    if (head == u"1 -" || priority == u"1")
        return PriorityLevel::High;
    if (head == u"2 -" || priority == u"2")
        return PriorityLevel::Medium;
    if (head == u"3 -" || priority == u"3")
        return PriorityLevel::Low;
    return PriorityLevel::None;
}

AlarmCode ReadAlarmCode(QStringView field)
{
    AlarmCode code;
    code.amount = ReadCellIntegerOr(field.mid(0, 3), 0);
    // Index 3, the place of "=", is skipped unchecked: " 15=1" gives amount 15 and unit 1.
    code.unit = field.size() > 4 ? ReadCellIntegerOr(field.mid(4, 2), 0) : 0;
    return code;
}

QString FormatAlarmCode(int amount, int unit)
{
    if (amount < 0)
        amount = 0;
    return QString::number(amount).rightJustified(3, u' ') + u'=' + QString::number(unit);
}

int ReadRecurrence(QStringView field)
{
    return ReadCellIntegerOr(field, 0);
}

QString FormatRecurrence(int code)
{
    return QString::number(code);
}

double AlarmLead(QStringView alarmField)
{
    if (alarmField.isEmpty())
        return 0;
    // For example, " 90=0" is 90 minutes, 90 / 1440 = 0.0625 days.
    const AlarmCode code = ReadAlarmCode(alarmField);
    // The dialog never stores a negative amount; one typed into the file rings at the due time.
    return AlarmUnitDays(code.amount < 0 ? 0 : code.amount, code.unit);
}

double AlarmUnitDays(double amount, int unit)
{
    switch (AlarmUnit(unit)) {
    case AlarmUnit::Minutes:
        return amount / (24.0 * 60.0);
    case AlarmUnit::Hours:
        return amount / 24.0;
    case AlarmUnit::Days:
        return amount;
    case AlarmUnit::Weeks:
        return 7 * amount;
    }
    return 0;
}
