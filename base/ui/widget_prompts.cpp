/*
 * Shows the program's questions as modal boxes and turns the button clicked into an Answer. A
 * question asked through PromptsOver puts its window on a shared stack for as long as the base
 * prompts take to answer. WidgetPrompts chooses the parent with BoxParent, which reads that stack,
 * then lifts the box above a parent that stays on top and runs it. The stack is a static list
 * without a lock, so the questions belong on the GUI thread.
 */
#include "base/ui/widget_prompts.h"

#include "base/language.h"
#include "base/message_ids.h"
#include "base/ui/confirm_dialog.h"
#include "platform/paths.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QWindow>

namespace {
// A box over a window that stays on top must stay on top as well, or it opens underneath it.
void StandOver(QDialog& box, QWidget* window)
{
    const QWidget* top = window ? window->window() : nullptr;
    if (!top)
        return;
    // The native window's flag is the one in force: the alarm dialog drops only that one.
    const QWindow* native = top->windowHandle();
    // A window that was never shown may have no native window yet; its widget flags decide then.
    const Qt::WindowFlags flags = native ? native->flags() : top->windowFlags();
    if (flags.testFlag(Qt::WindowStaysOnTopHint))
        box.setWindowFlag(Qt::WindowStaysOnTopHint);
}

// The windows asking through PromptsOver, innermost last.
QList<QPointer<QWidget>>& AskingWindows()
{
    // An entry turns null when its window is destroyed during the question, but keeps its place,
    // so removeLast still takes off the right one.
    static QList<QPointer<QWidget>> windows;
    return windows;
}

// Removal takes whichever entry is last, so scopes must end in the reverse order of their start.
// Local variables do that, and without copies no entry is removed twice.
class AskingScope {
public:
    explicit AskingScope(QWidget* window) { AskingWindows().append(window); }
    ~AskingScope() { AskingWindows().removeLast(); }
    AskingScope(const AskingScope&) = delete;
    AskingScope& operator=(const AskingScope&) = delete;
};

bool OnScreen(const QWidget* w)
{
    return w && w->isVisible() && !w->isMinimized();
}
}  // namespace

QWidget* BoxParent(QWidget* owner)
{
    if (QWidget* modal = QApplication::activeModalWidget(); OnScreen(modal))
        return modal;
    const QList<QPointer<QWidget>>& asking = AskingWindows();
    // Innermost first: when A asks and then B, the box goes to B, and to A only if B is gone,
    // hidden or minimized.
    for (auto it = asking.crbegin(); it != asking.crend(); ++it) {
        if (*it && OnScreen((*it)->window()))
            return (*it)->window();
    }
    if (owner && OnScreen(owner->window()))
        return owner->window();
    return nullptr;
}

WidgetPrompts::WidgetPrompts(SettingsStore& store, QWidget* owner)
    : store(store)
    , owner(owner)
{
}

int WidgetPrompts::Run(QDialog& box, QWidget* parent) const
{
    // Must come before the box runs, because changing window flags hides a widget that is already
    // visible.
    StandOver(box, parent);
    return ExecModal(runner, box);
}

bool WidgetPrompts::Confirm(const ConfirmKey& key, const QString& question)
{
    if (unattended)
        return UnattendedPrompts().Confirm(key, question);
    QWidget* parent = BoxParent(owner);
    ConfirmDialog box(store, parent);
    box.SetQuestion(question);
    box.SetConfirmTarget(key);
    // Any result but Accepted counts as a no.
    return Run(box, parent) == QDialog::Accepted;
}

Answer WidgetPrompts::Ask(BoxKind kind, Buttons buttons, const QString& text)
{
    if (unattended)
        return UnattendedPrompts().Ask(kind, buttons, text);
    QMessageBox::Icon icon = QMessageBox::Information;
    switch (kind) {
    case BoxKind::Warning:
        icon = QMessageBox::Warning;
        break;
    case BoxKind::Error:
        icon = QMessageBox::Critical;
        break;
    case BoxKind::Information:
        icon = QMessageBox::Information;
        break;
    case BoxKind::Confirmation:
        icon = QMessageBox::Question;
        break;
    }
    QWidget* parent = BoxParent(owner);
    QMessageBox box(icon, QString::fromLatin1(ProductName), text, QMessageBox::NoButton, parent);
    QAbstractButton* retry = nullptr;
    QAbstractButton* discard = nullptr;
    switch (buttons) {
    case Buttons::Ok:
        box.setStandardButtons(QMessageBox::Ok);
        break;
    case Buttons::YesNo:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        break;
    case Buttons::YesNoCancel:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        break;
    case Buttons::RetryDiscardCancel:
        retry = box.addButton(MessageText(msg::RetryButton), QMessageBox::AcceptRole);
        discard = box.addButton(MessageText(msg::ExitWithoutSaving), QMessageBox::DestructiveRole);
        // Esc and the close button count as this button, which ends as Answer::Cancel below.
        box.setEscapeButton(box.addButton(MessageText(msg::KeepRunning), QMessageBox::RejectRole));
        box.setDefaultButton(qobject_cast<QPushButton*>(retry));
        break;
    }
    // The standard buttons speak the program's language, each with its letter.
    const std::pair<QMessageBox::StandardButton, int> captions[] = {
        {QMessageBox::Yes, msg::YesButton},
        {QMessageBox::No, msg::NoButton},
        {QMessageBox::Cancel, msg::CancelButton},
        {QMessageBox::Ok, msg::OkButton}};
    for (const auto& [button, message] : captions) {
        if (QAbstractButton* b = box.button(button))
            b->setText(MessageText(message));
    }
    // The returned number is dropped and the clicked button decides, so a runner has to click a
    // button: with none clicked, the switch below falls through to Cancel.
    Run(box, parent);
    QAbstractButton* clicked = box.clickedButton();
    if (retry && clicked == retry)
        return Answer::Retry;
    if (discard && clicked == discard)
        return Answer::Discard;
    switch (box.standardButton(clicked)) {
    case QMessageBox::Ok:
        return Answer::Ok;
    case QMessageBox::Yes:
        return Answer::Yes;
    case QMessageBox::No:
        return Answer::No;
    default:
        return Answer::Cancel;
    }
}

bool PromptsOver::Confirm(const ConfirmKey& key, const QString& question)
{
    const AskingScope asking(window);
    return base.Confirm(key, question);
}

Answer PromptsOver::Ask(BoxKind kind, Buttons buttons, const QString& text)
{
    const AskingScope asking(window);
    return base.Ask(kind, buttons, text);
}
