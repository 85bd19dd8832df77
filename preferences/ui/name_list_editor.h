#pragma once

#include "base/ui/modal_runner.h"
#include "settings/key_types.h"
#include "store/name_list.h"
#include "store/task_store.h"

#include <QList>
#include <QObject>
#include <QPair>

#include <functional>
#include <vector>

class Prompts;
class QCheckBox;
class QDialog;
class QListWidget;
class QListWidgetItem;
class QWidget;
class SettingsStore;
class Workspace;

// What the name lists of the options dialog share: the workspace they read, and the renames
// and deletions of names in tasks they collect for the caller to apply when the dialog closes.
struct NameEditContext {
    Workspace& ws;
    Prompts& prompts;
    QWidget* owner;
    ModalRunner runDialog;
    // Plays a sound file once, asynchronously (the alarm page's "Play sound"); none: silent.
    std::function<void(const QString& file)> playSound;
    std::vector<NameEdit> nameEdits;  // in the order they were made, both lists together
};

// The two kinds of names: the task field they fill, the kind words of the questions, their
// file and their settings.
struct NameListKind {
    TaskField field;
    int captionWord;   // message of the kind word in captions ("Project")
    int questionWord;  // message of the kind word in questions ("project")
    const char* file;
    IntKey defaultKey;
    BoolKey noDefaultKey;
};
NameListKind ProjectsKind();
NameListKind AssigneesKind();

// One list of the "Projects and Assignees" page: a sorted check list whose one tick is the
// default, with New, Rename and Delete.
class NameListEditor : public QObject {
    Q_OBJECT
public:
    NameListEditor(const NameListKind& kind, QListWidget* list, QCheckBox* noDefault,
                   NameEditContext& context, QObject* parent = nullptr);

    void LoadList();
    void LoadOptions(const SettingsStore& store);
    void SaveOptions(SettingsStore& store) const;
    bool WriteFile(QString* error) const;
    // Writes the list as it was read at opening (the file is put back).
    bool WriteLoadedFile(QString* error) const;
    bool Changed() const { return changed; }
    void ClearChanged() { changed = false; }

    void AddNameEntry();
    void RenameNameEntry();
    void DeleteNameEntry();

    const NameList& Names() const { return names; }
    QString Ticked() const { return ticked; }
    // What a name of the list at opening is called now: renamed, or empty when deleted.
    QString CurrentName(const QString& name) const;

private:
    void Fill(const QString& select);
    void ItemChanged(QListWidgetItem* item);
    QString SelectedName() const;
    QString AskName(const QString& caption, const QString& name, bool& accepted);

    NameListKind kind;
    QListWidget* list;
    QCheckBox* noDefault;
    NameEditContext& context;
    NameList names;
    NameList loaded;
    QString ticked;
    bool changed = false;
    bool filling = false;
    QList<QPair<QString, QString>> history;  // renames (old, new) and deletions (name, "")
};
