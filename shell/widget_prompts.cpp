/*
 * Puts the program's questions on screen as modal boxes and turns the clicked button into an
 * answer. Questions to the owner and questions over another window meet in the two Over methods,
 * where unattended running is also decided. WindowPrompts wraps another Prompts and only changes
 * the window its boxes stand over.
 */
#include "shell/widget_prompts.h"

#include "platform/paths.h"
#include "shell/confirm.h"
#include "shell/language.h"
#include "shell/message_ids.h"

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
    // A window that has not been created natively yet has no handle, so the widget's own flags
    // decide.
    const Qt::WindowFlags flags = native ? native->flags() : top->windowFlags();
    if (flags.testFlag(Qt::WindowStaysOnTopHint))
        box.setWindowFlag(Qt::WindowStaysOnTopHint);
}
}  // namespace

WidgetPrompts::WidgetPrompts(SettingsStore& store, QWidget* owner)
    : store(store)
    , owner(owner)
{
}

bool WidgetPrompts::Confirm(const ConfirmKey& key, const QString& question)
{
    return ConfirmOver(owner, key, question);
}

Answer WidgetPrompts::Ask(BoxKind kind, Buttons buttons, const QString& text)
{
    return AskOver(owner, kind, buttons, text);
}

bool WidgetPrompts::ConfirmOver(QWidget* window, const ConfirmKey& key, const QString& question)
{
    // Tested here and not in Confirm, so that questions arriving through WindowPrompts are
    // answered without a box too.
    if (unattended)
        return UnattendedPrompts().Confirm(key, question);
    TfmConfirm box(store, window);
    // Must come before exec(): changing the window flags of a visible widget hides it.
    StandOver(box, window);
    box.SetQuestion(question);
    box.SetConfirmTarget(key);
    return box.exec() == QDialog::Accepted;
}

Answer WidgetPrompts::AskOver(QWidget* window, BoxKind kind, Buttons buttons, const QString& text)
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
    QMessageBox box(icon, QString::fromLatin1(ProductName), text, QMessageBox::NoButton, window);
    StandOver(box, window);
    // These stay null unless the retry set is shown. Its buttons are not standard ones, so they
    // can be told apart only by pointer.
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
        // Esc or closing the box counts as this button. It is not compared below and so comes out
        // as Answer::Cancel, while Enter means Retry.
        box.setEscapeButton(box.addButton(MessageText(msg::KeepRunning), QMessageBox::RejectRole));
        box.setDefaultButton(qobject_cast<QPushButton*>(retry));
        break;
    }
    box.exec();
    QAbstractButton* clicked = box.clickedButton();
    // The null test matters: clickedButton() can be null, and would then equal the null retry of
    // the other button sets and answer Retry.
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

WindowPrompts::WindowPrompts(Prompts& base, QWidget* window)
    : base(base)
    , window(window)
{
}

bool WindowPrompts::Confirm(const ConfirmKey& key, const QString& question)
{
    // Only WidgetPrompts can put its box over a given window. Any other base answers by itself; if
    // that is another WindowPrompts, its own window is used. AskOver is reached in the same way
    // below.
    if (auto* boxes = dynamic_cast<WidgetPrompts*>(&base))
        return boxes->ConfirmOver(window, key, question);
    return base.Confirm(key, question);
}

Answer WindowPrompts::Ask(BoxKind kind, Buttons buttons, const QString& text)
{
    if (auto* boxes = dynamic_cast<WidgetPrompts*>(&base))
        return boxes->AskOver(window, kind, buttons, text);
    return base.Ask(kind, buttons, text);
}
