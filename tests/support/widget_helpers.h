#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

class QListWidget;

// The widget of a form found by its objectName; warns when it is missing.
template <typename T> T* FindWidget(QObject* form, const char* name)
{
    T* w = form->findChild<T*>(QString::fromLatin1(name));
    if (!w)
        qWarning("widget %s not found", name);
    return w;
}

// The texts of a list's items in order, each checked one marked with a trailing "*".
QStringList Items(QListWidget* list);
