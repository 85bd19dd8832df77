#include "editing/ui/section_typing.h"

#include <QDateTimeEdit>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>

namespace {
class SectionTyping final : public QObject {
public:
    explicit SectionTyping(QDateTimeEdit* box)
        : QObject(box)
        , box(box)
    {
        box->installEventFilter(this);
        // The text box inside takes the clicks.
        if (auto* text = box->findChild<QLineEdit*>())
            text->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::FocusIn:
        case QEvent::MouseButtonRelease:
            // After the box has placed its cursor for the click or the focus.
            QTimer::singleShot(0, box, [b = QPointer<QDateTimeEdit>(box)] {
                if (b && b->hasFocus())
                    b->setSelectedSection(b->currentSection());
            });
            break;
        case QEvent::KeyPress:
            return SwallowSeparator(static_cast<QKeyEvent*>(event));
        default:
            break;
        }
        return false;
    }

private:
    bool SwallowSeparator(const QKeyEvent* key)
    {
        const QString text = key->text();
        const QDateTimeEdit::Section now = box->currentSection();
        const QDateTimeEdit::Section afterDigit = digitSection;
        digitSection = QDateTimeEdit::NoSection;
        if (text.size() != 1 || !text[0].isPrint())
            return false;
        if (text[0].isDigit()) {
            digitSection = now;
            return false;
        }
        // The digit before filled its section and the box moved on already.
        return !text[0].isLetter() && afterDigit != QDateTimeEdit::NoSection && afterDigit != now;
    }

    QDateTimeEdit* box;
    QDateTimeEdit::Section digitSection = QDateTimeEdit::NoSection;
};
}  // namespace

void MakeSectionsTypable(QDateTimeEdit* box)
{
    new SectionTyping(box);
}
