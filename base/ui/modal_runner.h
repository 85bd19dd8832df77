#pragma once

#include <QDialog>
#include <functional>

// Runs a modal dialog and returns its result. Dialogs that open other dialogs take one, so a
// test can answer the inner dialog without a timer; an empty runner means exec().
using ModalRunner = std::function<int(QDialog&)>;

inline int ExecModal(const ModalRunner& runner, QDialog& dialog)
{
    return runner ? runner(dialog) : dialog.exec();
}
