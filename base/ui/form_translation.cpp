/*
 * Keeps registered forms in the current language. TranslateForm adds a form and its restoring
 * callback to a shared list and applies the texts at once; ApplyLanguage switches the catalog and
 * then walks that list. Applying looks up the form's section, splits each key into an object name
 * and a property, finds the object and passes the text to the setter for that property. The list
 * has no lock, so the calls belong on the GUI thread, like the widgets they change.
 */
#include "base/ui/form_translation.h"

#include "base/language.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableWidget>
#include <QWidget>

namespace {
struct Registered {
    // Becomes null when the widget is deleted, so forms need not unregister; the next
    // TranslateForm or ApplyLanguage drops the dead entries.
    QPointer<QWidget> form;
    std::function<void()> retranslate;
};
QList<Registered>& Forms()
{
    static QList<Registered> forms;
    return forms;
}

// A widget that is a page of a tab widget: its caption is the tab's text.
QTabWidget* TabOwner(QWidget* page, int& index)
{
    // QTabWidget holds its pages in an inner QStackedWidget, which makes the tab widget the page's
    // grandparent.
    auto* stack = qobject_cast<QStackedWidget*>(page->parentWidget());
    auto* tabs = stack ? qobject_cast<QTabWidget*>(stack->parentWidget()) : nullptr;
    index = tabs ? tabs->indexOf(page) : -1;
    return index >= 0 ? tabs : nullptr;
}

void SetHint(QObject* target, const QString& hint)
{
    // "Save|Saves the file" gives the tip "Save" and the status text "Saves the file"; without a
    // bar both get the whole hint.
    const qsizetype bar = hint.indexOf(u'|');
    const QString tip = bar < 0 ? hint : hint.left(bar);
    const QString status = bar < 0 ? hint : hint.mid(bar + 1);
    if (auto* a = qobject_cast<QAction*>(target)) {
        a->setToolTip(tip);
        a->setStatusTip(status);
    } else if (auto* w = qobject_cast<QWidget*>(target)) {
        w->setToolTip(tip);
        w->setStatusTip(status);
    }
}

void SetCaption(QWidget* form, QObject* target, const QString& text)
{
    if (target == form) {
        form->setWindowTitle(text);
    } else if (auto* a = qobject_cast<QAction*>(target)) {
        a->setText(text);
    } else if (auto* m = qobject_cast<QMenu*>(target)) {
        m->setTitle(text);
    } else if (auto* b = qobject_cast<QAbstractButton*>(target)) {
        b->setText(text);
    } else if (auto* l = qobject_cast<QLabel*>(target)) {
        l->setText(text);
    } else if (auto* g = qobject_cast<QGroupBox*>(target)) {
        g->setTitle(text);
    } else if (auto* w = qobject_cast<QWidget*>(target)) {
        // This case has to stay last: menus, buttons, labels and group boxes are widgets too and
        // would end here. A widget that is neither a tab page nor a window is left alone.
        int index;
        if (QTabWidget* tabs = TabOwner(w, index))
            tabs->setTabText(index, text);
        else if (w->isWindow())
            w->setWindowTitle(text);
    }
}

void SetItems(QObject* target, const QStringList& items)
{
    // Existing rows are renamed, none are added or removed. Three texts for a combo box of two
    // rows change both and the third is ignored; with one text the second row keeps its old one.
    if (auto* c = qobject_cast<QComboBox*>(target)) {
        const int index = c->currentIndex();
        for (int i = 0; i < items.size() && i < c->count(); ++i)
            c->setItemText(i, items[i]);
        c->setCurrentIndex(index);
    } else if (auto* l = qobject_cast<QListWidget*>(target)) {
        for (int i = 0; i < items.size() && i < l->count(); ++i)
            l->item(i)->setText(items[i]);
    } else if (auto* t = qobject_cast<QTableWidget*>(target)) {
        // A table's items are its column headings.
        for (int i = 0; i < items.size() && i < t->columnCount(); ++i) {
            // A column whose heading was never set has no header item and is skipped.
            if (QTableWidgetItem* h = t->horizontalHeaderItem(i))
                h->setText(items[i]);
        }
    }
}

void SetText(QObject* target, const QString& text)
{
    // Other classes are reached through Qt's property system; an object that declares no "text"
    // property merely gets a dynamic one.
    if (auto* e = qobject_cast<QLineEdit*>(target))
        e->setText(text);
    else if (auto* p = qobject_cast<QPlainTextEdit*>(target))
        p->setPlainText(text);
    else
        target->setProperty("text", text);
}

void SetPlaceholder(QObject* target, const QString& text)
{
    if (auto* e = qobject_cast<QLineEdit*>(target))
        e->setPlaceholderText(text);
    else if (auto* p = qobject_cast<QPlainTextEdit*>(target))
        p->setPlaceholderText(text);
}

// Whether an object belongs to the form itself: not to a dialog the form owns (the task log
// viewer is a child of the main window and has a "btnHelp" of its own).
bool OwnedBy(const QObject* object, const QObject* scope, const QWidget* form)
{
    // The walk starts at the parent, so an owned dialog can itself be named by an entry, but the
    // objects inside it cannot.
    for (const QObject* o = object->parent(); o && o != scope && o != form; o = o->parent()) {
        if (qobject_cast<const QDialog*>(o))
            return false;
    }
    return true;
}

// The object a section entry names: inside `part` when given, else anywhere in the form.
QObject* FindTarget(QWidget* form, const QObject* part, const QString& name)
{
    // A nameless entry is about the form itself, so it is passed over when just a part is being
    // translated.
    if (name.isEmpty() || name == form->objectName())
        return part ? nullptr : form;
    const QObject* scope = part ? part : form;
    // The search is recursive and can return several objects of one name; the first that belongs
    // to the form wins.
    const QList<QObject*> found = scope->findChildren<QObject*>(name);
    for (QObject* o : found) {
        if (OwnedBy(o, scope, form))
            return o;
    }
    return nullptr;
}

// A caption as it is read out: "&&" is an ampersand, a single "&" marks the mnemonic.
QString WithoutMnemonic(const QString& caption)
{
    QString text;
    text.reserve(caption.size());
    for (qsizetype i = 0; i < caption.size(); ++i) {
        // "&Save && exit" becomes "Save & exit": each "&" is skipped and the character after it
        // copied as it is. A lone "&" at the very end is kept.
        if (caption[i] == u'&' && i + 1 < caption.size())
            ++i;
        text += caption[i];
    }
    return text;
}
}  // namespace

void ApplyFormTexts(QWidget* form, LanguageCatalog& catalog)
{
    ApplyFormTextsTo(form, nullptr, catalog);
}

void ApplyFormTextsTo(QWidget* form, QObject* part, LanguageCatalog& catalog)
{
    // Without a current file, or without a section for this form, the texts already in place stay.
    const LanguageFile* file = catalog.CurrentFile();
    if (!file)
        return;
    // The section is named after the form as designed (its object name), which need not be
    // the name of the class that shows it.
    const QString formName = form->objectName().isEmpty()
                                 ? QString::fromLatin1(form->metaObject()->className())
                                 : form->objectName();
    const QHash<QString, QString>* section = file->FormSection(formName);
    if (!section)
        return;
    // QHash has no fixed order, so an entry must not depend on another having been applied before
    // it.
    for (auto it = section->cbegin(); it != section->cend(); ++it) {
        const QString& key = it.key();
        // "btnHelp.Hint" splits into "btnHelp" and "Hint"; "Caption" alone has an empty name and
        // so means the form.
        const qsizetype dot = key.lastIndexOf(u'.');
        const QString name = dot < 0 ? QString() : key.left(dot);
        const QString property = dot < 0 ? key : key.mid(dot + 1);
        QObject* target = FindTarget(form, part, name);
        if (!target)
            continue;
        const QString& text = it.value();
        if (property.compare(QLatin1String("Caption"), Qt::CaseInsensitive) == 0 ||
            property.compare(QLatin1String("Title"), Qt::CaseInsensitive) == 0)
            SetCaption(form, target, text);
        else if (property.compare(QLatin1String("Hint"), Qt::CaseInsensitive) == 0)
            SetHint(target, text);
        else if (property.compare(QLatin1String("Items"), Qt::CaseInsensitive) == 0)
            SetItems(target, text.split(u'|'));
        else if (property.compare(QLatin1String("Text"), Qt::CaseInsensitive) == 0)
            SetText(target, text);
        else if (property.compare(QLatin1String("Placeholder"), Qt::CaseInsensitive) == 0)
            SetPlaceholder(target, text);
        else if (auto* w = qobject_cast<QWidget*>(target)) {
            if (property.compare(QLatin1String("AccessibleName"), Qt::CaseInsensitive) == 0)
                w->setAccessibleName(text);
            else if (property.compare(QLatin1String("AccessibleDescription"),
                                      Qt::CaseInsensitive) == 0)
                w->setAccessibleDescription(text);
        }
    }
}

void NameComboEditors(QWidget* form)
{
    const QList<QLabel*> labels = form->findChildren<QLabel*>();
    for (QComboBox* combo : form->findChildren<QComboBox*>()) {
        // A combo box that is not editable has no line edit and needs no name here.
        QLineEdit* editor = combo->lineEdit();
        if (!editor)
            continue;
        QString name = combo->accessibleName();
        // The combo box's own accessible name comes first; otherwise the loop stops at the first
        // buddy label that yields a text.
        for (qsizetype i = 0; name.isEmpty() && i < labels.size(); ++i) {
            if (labels[i]->buddy() == combo)
                name = WithoutMnemonic(labels[i]->text());
        }
        editor->setAccessibleName(name);
    }
}

void TranslateForm(QWidget* form, std::function<void()> retranslateUi)
{
    QList<Registered>& forms = Forms();
    forms.removeIf([](const Registered& r) { return r.form.isNull(); });
    forms.append(Registered{form, std::move(retranslateUi)});
    // The texts go in before the editors are named, because the names are taken from the
    // translated labels.
    ApplyFormTexts(form, ActiveLanguageCatalog());
    NameComboEditors(form);
}

void ApplyLanguage(LanguageCatalog& catalog, const QString& language)
{
    catalog.SetCurrent(language);
    InstallQtTranslations(catalog.Current());
    QList<Registered>& forms = Forms();
    forms.removeIf([](const Registered& r) { return r.form.isNull(); });
    // Loops over a copy, since a LanguageChange handler may create a form and so change the shared
    // list. A form deleted along the way shows as null in the copy and is skipped.
    const QList<Registered> snapshot = forms;
    for (const Registered& r : snapshot) {
        if (!r.form)
            continue;
        // Restoring the designer texts first keeps a text of the previous language from surviving
        // where the new file has no entry.
        if (r.retranslate)
            r.retranslate();
        ApplyFormTexts(r.form, catalog);
        NameComboEditors(r.form);
        // sendEvent delivers at once, so the event can live on the stack, and handlers run with
        // the new texts already in place.
        QEvent change(QEvent::LanguageChange);
        QCoreApplication::sendEvent(r.form, &change);
    }
}
