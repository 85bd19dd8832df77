#pragma once

#include "store/ui/dataset_manager_dialog.h"

#include <QAbstractButton>
#include <QDialog>
#include <QList>
#include <QTest>

#include <functional>
#include <memory>

// Answers the modal dialogs a command opens, in order: each step gets the open dialog and
// clicks or fills what the user would. A dialog that a step leaves open is cancelled.
class DialogScript {
public:
    using Step = std::function<void(QDialog&)>;

    DialogScript& Then(Step step)
    {
        steps->append(std::move(step));
        return *this;
    }
    bool Done() const { return steps->isEmpty(); }
    int Shown() const { return *shown; }
    const QStringList& Titles() const { return *titles; }

    ModalRunner Runner() const
    {
        auto list = steps;
        auto count = shown;
        auto names = titles;
        return [list, count, names](QDialog& dialog) {
            ++*count;
            // A form's own name; Qt's dialogs have none, their class names them.
            const QString name = dialog.objectName().isEmpty()
                                     ? QString::fromLatin1(dialog.metaObject()->className())
                                     : dialog.objectName();
            names->append(name);
            if (list->isEmpty()) {
                qWarning("unexpected dialog %s", qPrintable(name));
                return int(QDialog::Rejected);
            }
            const Step step = list->takeFirst();
            dialog.open();
            step(dialog);
            if (dialog.isVisible())
                dialog.reject();
            return dialog.result();
        };
    }

private:
    std::shared_ptr<QList<Step>> steps = std::make_shared<QList<Step>>();
    std::shared_ptr<int> shown = std::make_shared<int>(0);
    std::shared_ptr<QStringList> titles = std::make_shared<QStringList>();
};

inline void Click(QWidget& form, const char* button)
{
    auto* b = form.findChild<QAbstractButton*>(QString::fromLatin1(button));
    QVERIFY2(b, button);
    b->click();
}
