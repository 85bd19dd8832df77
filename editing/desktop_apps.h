#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// An application of the desktop, from its desktop entry file.
struct DesktopApp {
    QString id;    // the desktop file id, e.g. "org.example.Viewer.desktop"
    QString name;  // its name in the user's language
    QString exec;  // the Exec line
    QString workingDirectory;
    QString path;  // the desktop entry file
    bool isDefault = false;
};

// The folders of the XDG base directory rules, with their documented defaults.
struct XdgFolders {
    QString configHome;
    QStringList configDirs;
    QString dataHome;
    QStringList dataDirs;
    QStringList desktops;  // XDG_CURRENT_DESKTOP, lower case
    static XdgFolders FromEnvironment();
};

// The applications associated with a MIME type by the desktop's mimeapps.list files and the
// MimeType keys of the installed desktop entries, its parent types included; the defaults
// first, each application once.
QList<DesktopApp> AssociatedApplications(const QString& mimeType, const XdgFolders& folders);
// The same for a file, its type taken from its name and contents.
QList<DesktopApp> ApplicationsForFile(const QString& path, const XdgFolders& folders);

// The program and arguments that open `file` with an Exec line: %f and %F give the file, %u and
// %U its file URL, always as one argument of their own; other field codes are dropped; a line
// without a file code gets the file appended. Empty when the line holds no program.
QStringList ExecArguments(const QString& exec, const QString& file);
// Starts the application on the file, detached and without a shell.
bool LaunchApplication(const DesktopApp& app, const QString& file);
