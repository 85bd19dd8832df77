#pragma once

#include <QString>
#include <functional>

class LanguageCatalog;
class QObject;
class QWidget;

// Translates a form now and after every language change: its designer texts are restored by
// `retranslateUi`, then the entries of its section in the current language file replace them
// (the section is named after the form's object name, its name in the .ui file). The form then
// receives a LanguageChange event, so texts its code sets can follow.
void TranslateForm(QWidget* form, std::function<void()> retranslateUi);
// Makes `language` current, with Qt's own texts in it, and retranslates every open form.
void ApplyLanguage(LanguageCatalog& catalog, const QString& language);
// Applies one form section (exposed for tests).
void ApplyFormTexts(QWidget* form, LanguageCatalog& catalog);
// Applies the entries of the form's section that name `part` or an object inside it: for parts
// the form's code builds after the form was translated (the toolbar, the tray menu).
void ApplyFormTextsTo(QWidget* form, QObject* part, LanguageCatalog& catalog);
// Names the text box of each editable combo box of a form after the combo box (its own name,
// else its label's text): a screen reader reads the text box, which no label names. Done by
// TranslateForm and after each language change.
void NameComboEditors(QWidget* form);
