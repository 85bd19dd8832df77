#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <sys/stat.h>

// An environment variable set (or, with a null value, unset) for one scope.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const QByteArray& value)
        : name(name)
        , old(qgetenv(name))
    {
        Set(value);
    }
    ~ScopedEnv() { Set(old); }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    void Set(const QByteArray& value)
    {
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, value);
    }
    const char* name;
    QByteArray old;
};

// The process's umask for one scope.
class ScopedUmask {
public:
    explicit ScopedUmask(mode_t mask)
        : old(::umask(mask))
    {
    }
    ~ScopedUmask() { ::umask(old); }
    ScopedUmask(const ScopedUmask&) = delete;
    ScopedUmask& operator=(const ScopedUmask&) = delete;

private:
    mode_t old;
};
