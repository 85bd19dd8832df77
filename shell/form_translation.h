#pragma once

#include <QString>
#include <functional>

class LanguageCatalog;
class QObject;
class QWidget;

// Translates a form now and after every language change: its designer texts are restored by
// `retranslateUi`, then the entries of its section in the current language file (the section
// is named after the form's class, else after the form's object name) replace them. The form then
// receives a LanguageChange event, so texts its code sets can follow.
void TranslateForm(QWidget* form, std::function<void()> retranslateUi);
// Makes `language` current and retranslates every open form.
void ApplyLanguage(LanguageCatalog& catalog, const QString& language);
// Applies one form section (exposed for tests).
void ApplyFormTexts(QWidget* form, LanguageCatalog& catalog);
// Applies the entries of the form's section that name `part` or an object inside it: for parts
// the form's code builds after the form was translated (the toolbar, the tray menu).
void ApplyFormTextsTo(QWidget* form, QObject* part, LanguageCatalog& catalog);
