#pragma once

#include <QDialog>
#include <functional>

// Shows a dialog modally and returns its result. Dialogs that open other dialogs take one, so a
// test can answer the inner dialog without a timer.
using DialogRunner = std::function<int(QDialog&)>;

inline int RunModal(QDialog& dialog)
{
    return dialog.exec();
}
