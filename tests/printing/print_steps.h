#pragma once

#include "tests/support/dialog_script.h"

#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPushButton>

// The print dialog answered as the user would: "Print to File (PDF)" with `file` typed into
// the file box, then Print. With `direct`, the dialog takes the choice without checking the
// file's folder first (one that vanished after it was chosen, say).
inline DialogScript::Step PrintToFile(const QString& file, bool direct = false)
{
    return [file, direct](QDialog& d) {
        QVERIFY2(qobject_cast<QPrintDialog*>(&d), d.metaObject()->className());
        auto* name = d.findChild<QLineEdit*>(QStringLiteral("filename"));
        QVERIFY(name && name->isEnabled());
        name->setText(file);
        if (direct) {
            d.accept();
            return;
        }
        auto* buttons = d.findChild<QDialogButtonBox*>();
        QVERIFY(buttons);
        buttons->button(QDialogButtonBox::Ok)->click();
    };
}

// The print dialog cancelled.
inline DialogScript::Step CancelPrinting()
{
    return [](QDialog& d) {
        QVERIFY2(qobject_cast<QPrintDialog*>(&d), d.metaObject()->className());
        d.reject();
    };
}
