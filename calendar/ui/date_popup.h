#pragma once

#include <QDate>
#include <QFrame>

class QCalendarWidget;

// The drop-down month calendar behind the panel's "Date" button: a click on a day (or Enter)
// accepts it, Esc or a click elsewhere closes it without a choice.
class DatePopup : public QFrame {
    Q_OBJECT
public:
    explicit DatePopup(QWidget* parent = nullptr);

    void SetDate(const QDate& date);
    void SetFirstDayOfWeek(Qt::DayOfWeek day);
    // Days outside cannot be picked.
    void SetDateRange(const QDate& first, const QDate& last);
    QCalendarWidget* MonthCalendar() const { return calendar; }
    // Shows the calendar below `anchor` (kept on the anchor's screen).
    void PopUp(QWidget* anchor);

Q_SIGNALS:
    void DateAccepted(const QDate& date);

private:
    void Accept(const QDate& date);

    QCalendarWidget* calendar;
};
