#pragma once

#include <QString>

#include <functional>

class QObject;

// Hands a document, folder or address to the desktop's opener (xdg-open, else gio). A text
// that names a local file or has no URL scheme is opened as a file, never parsed as an
// address. `failed` runs when the desktop could not open it: at once when there is no opener,
// or when the opener ends with a failure (openers tell within moments; one still running after
// that has started a program, and is left to it). It does not run once `context` is gone.
void OpenInDesktop(const QString& target, QObject* context, const std::function<void()>& failed);
// Opens the desktop's file manager on a folder, with the same report of a failure.
void OpenFileManager(const QString& folder, QObject* context, const std::function<void()>& failed);
// True when the text is an address with a scheme ("https:", "mailto:" ...), not a local path.
bool LooksLikeAddress(const QString& text);
