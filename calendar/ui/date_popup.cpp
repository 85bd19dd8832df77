/*
 * Wraps a QCalendarWidget in a popup frame placed next to an anchor widget. The setters prepare
 * the calendar, PopUp shows it, and a choice ends in Accept, which closes the frame and raises
 * DateAccepted.
 */
#include "calendar/ui/date_popup.h"

#include <QCalendarWidget>
#include <QScreen>
#include <QVBoxLayout>

DatePopup::DatePopup(QWidget* parent)
    : QFrame(parent, Qt::Popup)
    , calendar(new QCalendarWidget(this))
{
    setObjectName(QStringLiteral("HiddenPopupDateEdit"));
    setFrameShape(QFrame::StyledPanel);
    calendar->setObjectName(QStringLiteral("HiddenPopupCalendar"));
    calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    calendar->setGridVisible(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->addWidget(calendar);
    connect(calendar, &QCalendarWidget::clicked, this, &DatePopup::Accept);
    connect(calendar, &QCalendarWidget::activated, this, &DatePopup::Accept);
}

void DatePopup::SetDate(const QDate& date)
{
    // Raises neither clicked nor activated, so no DateAccepted. The calendar keeps its selection
    // within the range: set a new range first.
    calendar->setSelectedDate(date);
}

void DatePopup::SetDateRange(const QDate& first, const QDate& last)
{
    calendar->setDateRange(first, last);
}

void DatePopup::SetFirstDayOfWeek(Qt::DayOfWeek day)
{
    calendar->setFirstDayOfWeek(day);
}

void DatePopup::PopUp(QWidget* anchor)
{
    // The size must be settled first, since the placement reads width() and height().
    adjustSize();
    QPoint pos = anchor->mapToGlobal(QPoint(0, anchor->height()));
    if (const QScreen* screen = anchor->screen()) {
        const QRect room = screen->availableGeometry();
        // With room from 0 to 1919 and a popup 200 wide, x = 1850 becomes 1719. The inner max
        // keeps clamp's bounds in order on a screen narrower than the popup.
        pos.setX(std::clamp(pos.x(), room.left(), std::max(room.left(), room.right() - width())));
        if (pos.y() + height() > room.bottom())
            pos.setY(anchor->mapToGlobal(QPoint(0, 0)).y() - height());
    }
    move(pos);
    show();
    calendar->setFocus();
}

void DatePopup::Accept(const QDate& date)
{
    // Hidden first, so that receivers of the signal run without an open popup.
    hide();
    Q_EMIT DateAccepted(date);
}
