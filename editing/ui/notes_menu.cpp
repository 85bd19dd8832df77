#include "editing/ui/notes_menu.h"

#include "base/date_texts.h"
#include "base/language.h"
#include "base/message_ids.h"
#include "platform/time_source.h"

#include <QClipboard>
#include <QEvent>
#include <QGuiApplication>
#include <QPlainTextEdit>

NotesMenu::NotesMenu(const TimeSource& time, QWidget* parent)
    : QMenu(parent)
    , time(time)
{
    setObjectName(QStringLiteral("pmMemo"));
    Cut1 = AddItem("Cut1", nullptr);
    Copy1 = AddItem("Copy1", nullptr);
    Paste1 = AddItem("Paste1", nullptr);
    Seectall1 = AddItem("Seectall1", nullptr);
    addSeparator()->setObjectName(QStringLiteral("N20"));
    miDate = AddItem("miDate", &NotesMenu::insertDate);
    miTime = AddItem("miTime", &NotesMenu::insertTime);
    miDateTime = AddItem("miDateTime", &NotesMenu::insertDateTime);
    miDate->setShortcut(QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_D));
    miTime->setShortcut(QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_T));
    miDateTime->setShortcut(QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_C));
    for (QAction* a : {miDate, miTime, miDateTime})
        a->setShortcutContext(Qt::WidgetShortcut);
    connect(Cut1, &QAction::triggered, this, [this] {
        if (popupBox)
            popupBox->cut();
    });
    connect(Copy1, &QAction::triggered, this, [this] {
        if (popupBox)
            popupBox->copy();
    });
    connect(Paste1, &QAction::triggered, this, [this] {
        if (popupBox)
            popupBox->paste();
    });
    connect(Seectall1, &QAction::triggered, this, [this] {
        if (popupBox)
            popupBox->selectAll();
    });
    Retranslate();
}

QAction* NotesMenu::AddItem(const char* name, void (NotesMenu::*handler)())
{
    QAction* a = addAction(QString());
    a->setObjectName(QString::fromLatin1(name));
    if (handler)
        connect(a, &QAction::triggered, this, handler);
    return a;
}

void NotesMenu::Retranslate()
{
    Cut1->setText(MessageText(msg::Cut));
    Copy1->setText(MessageText(msg::Copy));
    Paste1->setText(MessageText(msg::Paste));
    Seectall1->setText(MessageText(msg::SelectAll));
    miDate->setText(MessageText(msg::AddCurrentDate));
    miTime->setText(MessageText(msg::AddCurrentTime));
    miDateTime->setText(MessageText(msg::AddCurrentDateTime));
}

void NotesMenu::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        Retranslate();
    QMenu::changeEvent(event);
}

void NotesMenu::Attach(QPlainTextEdit* box)
{
    box->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(box, &QWidget::customContextMenuRequested, this,
            [this, box](const QPoint& pos) { PopupFor(box, box->mapToGlobal(pos)); });
    // The shortcuts work while the box has the focus, whichever box that is.
    box->addActions({miDate, miTime, miDateTime});
}

void NotesMenu::SetMainBox(QPlainTextEdit* box)
{
    mainBox = box;
}

void NotesMenu::SetDialogBox(QPlainTextEdit* box)
{
    dialogBox = box;
}

QPlainTextEdit* NotesMenu::InsertionTarget() const
{
    return dialogBox ? dialogBox.data() : mainBox.data();
}

void NotesMenu::PopupFor(QPlainTextEdit* box, const QPoint& globalPos)
{
    popupBox = box;
    const bool editable = !box->isReadOnly();
    const bool selected = box->textCursor().hasSelection();
    Cut1->setEnabled(editable && selected);
    Copy1->setEnabled(selected);
    Paste1->setEnabled(editable && box->canPaste());
    Seectall1->setEnabled(!box->document()->isEmpty());
    popup(globalPos);
}

void NotesMenu::Insert(const QString& text)
{
    QPlainTextEdit* target = InsertionTarget();
    if (!target || target->isReadOnly())
        return;
    // Replaces the selection, or goes in at the caret; the box counts as edited.
    QTextCursor cursor = target->textCursor();
    cursor.insertText(text);
    target->setTextCursor(cursor);
    target->document()->setModified(true);
}

void NotesMenu::insertDate()
{
    Insert(DateInsertText(time.Now()));
}

void NotesMenu::insertTime()
{
    Insert(TimeInsertText(time.Now()));
}

void NotesMenu::insertDateTime()
{
    Insert(DateTimeInsertText(time.Now()));
}
