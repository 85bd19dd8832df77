#pragma once

#include <QObject>
#include <QString>

// The widget of a form found by its objectName; warns when it is missing.
template <typename T> T* FindWidget(QObject* form, const char* name)
{
    T* w = form->findChild<T*>(QString::fromLatin1(name));
    if (!w)
        qWarning("widget %s not found", name);
    return w;
}
