#pragma once

#include <QString>

// Hands a document, folder or address to the desktop's default handler. A text that names a
// local file or has no URL scheme is opened as a file, never parsed as an address.
bool OpenInDesktop(const QString& target);
// Opens the desktop's file manager on a folder.
bool OpenFileManager(const QString& folder);
// True when the text is an address with a scheme ("https:", "mailto:" ...), not a local path.
bool LooksLikeAddress(const QString& text);
