#pragma once

#include <QString>

class Prompts;
class QObject;

// The maker's addresses, opened from the Help menu and the About box.
namespace Maker {
inline constexpr const char* HomePage = "https://tasklane.example.org/";
inline constexpr const char* SalesMail = "sales@tasklane.example.org";
inline constexpr const char* SupportMail = "support@tasklane.example.org";
}  // namespace Maker

// Opens a document, web address or "mailto:" address with the program the desktop associates
// with it; an empty text or a bare "mailto:" gives msg::NothingToOpen, and a text the desktop could
// not open message DesktopCannotOpen and the text below it. That report may come a moment later: it
// is shown through `prompts` while `context` lives (the application when none is given), so
// `prompts` must live as long.
void OpenWithShell(const QString& text, Prompts& prompts, QObject* context = nullptr);
// Opens the desktop's file manager on a folder; one that cannot be opened gives message
// DesktopCannotOpenFolder.
void OpenFolderWithShell(const QString& folder, Prompts& prompts, QObject* context = nullptr);
