#pragma once

// Widget lookups for the calendar's widget tests.

#include "tests/support/widget_helpers.h"

#include <QListWidget>
#include <QStringList>

// The widget of a form by objectName; a missing one ends the test run.
template <typename T> T* RequireWidget(QObject* form, const char* name)
{
    T* w = FindWidget<T>(form, name);
    if (!w)
        qFatal("missing %s", name);
    return w;
}

inline QStringList ItemTexts(const QListWidget* list)
{
    QStringList texts;
    for (int i = 0; i < list->count(); ++i)
        texts.append(list->item(i)->text());
    return texts;
}
