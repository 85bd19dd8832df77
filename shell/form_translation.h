#pragma once

#include <QString>
#include <functional>

class QWidget;
class LanguageCatalog;

// Translates a form now and after every language change: its designer texts are restored by
// `retranslateUi`, then the entries of its section in the current language file (the section
// is named after the form's class) replace them. The form then receives a LanguageChange
// event, so texts its code sets can follow.
void TranslateForm(QWidget* form, std::function<void()> retranslateUi);
// Makes `language` current and retranslates every open form.
void ApplyLanguage(LanguageCatalog& catalog, const QString& language);
// Applies one form section (exposed for tests).
void ApplyFormTexts(QWidget* form, LanguageCatalog& catalog);
