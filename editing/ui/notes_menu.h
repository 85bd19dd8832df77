#pragma once

#include <QMenu>
#include <QPointer>

class QPlainTextEdit;
class TimeSource;

// The notes boxes' pop-up menu: clipboard items acting on the box the menu was opened on, and
// date/time items (Ctrl+Alt+D/T/C while either box has the focus) that write into the open task
// dialog's box, else into the main window's box.
class NotesMenu : public QMenu {
    Q_OBJECT
public:
    explicit NotesMenu(const TimeSource& time, QWidget* parent = nullptr);

    // Gives a box this menu as its context menu and its shortcuts.
    void Attach(QPlainTextEdit* box);
    void SetMainBox(QPlainTextEdit* box);
    // The task dialog's box while the dialog exists; forgotten when the box goes.
    void SetDialogBox(QPlainTextEdit* box);
    bool TaskDialogShowing() const { return !dialogBox.isNull(); }
    QPlainTextEdit* InsertionTarget() const;
    // Shows the menu for `box` (the box its clipboard items act on).
    void PopupFor(QPlainTextEdit* box, const QPoint& globalPos);

    void insertDate();
    void insertTime();
    void insertDateTime();

protected:
    void changeEvent(QEvent* event) override;

private:
    void Retranslate();
    void Insert(const QString& text);
    QAction* AddItem(const char* name, void (NotesMenu::*handler)());

    const TimeSource& time;
    QPointer<QPlainTextEdit> mainBox;
    QPointer<QPlainTextEdit> dialogBox;
    QPointer<QPlainTextEdit> popupBox;
    QAction* Cut1 = nullptr;
    QAction* Copy1 = nullptr;
    QAction* Paste1 = nullptr;
    QAction* Seectall1 = nullptr;
    QAction* miDate = nullptr;
    QAction* miTime = nullptr;
    QAction* miDateTime = nullptr;
};
