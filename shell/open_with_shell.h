#pragma once

#include <QString>

class Prompts;

// The maker's addresses, opened from the Help menu and the About box.
namespace Maker {
inline constexpr const char* HomePage = "https://tasklane.example.org/";
inline constexpr const char* SalesMail = "sales@tasklane.example.org";
inline constexpr const char* SupportMail = "support@tasklane.example.org";
}  // namespace Maker

// Opens a document, web address or "mailto:" address with the program the desktop associates
// with it; an empty text or a bare "mailto:" gives message 188. The desktop's own result is
// not examined.
void OpenWithShell(const QString& text, Prompts& prompts);
