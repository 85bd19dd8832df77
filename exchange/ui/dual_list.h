#pragma once

#include <QObject>

class QAbstractButton;
class QListWidget;
class QListWidgetItem;

// Two lists and four buttons that move entries between them: ">" and "<" move the selected
// entries (taken from the last to the first, so several arrive in reverse order), ">>" and
// "<<" move all of them. The source list stays sorted; the target keeps the order of adding.
// After a move the list moved from has the focus, with the entry at its former first selection
// (or its last entry) selected; each button is enabled exactly when its list has entries.
class DualList : public QObject {
    Q_OBJECT
public:
    struct Parts {
        QListWidget* source;
        QListWidget* target;
        QAbstractButton* include;
        QAbstractButton* includeAll;
        QAbstractButton* exclude;
        QAbstractButton* excludeAll;
    };
    DualList(const Parts& parts, QObject* parent);

    void includeSelected();
    void includeAll();
    void excludeSelected();
    void excludeAll();
    void SetButtons();

    // The row of the first selected entry, or -1.
    static int GetFirstSelection(const QListWidget* list);

Q_SIGNALS:
    void Included();              // by ">" or ">>"
    void Excluded(bool allGone);  // by "<"; allGone when the target is now empty
    void ExcludedAll();           // by "<<"

private:
    void MoveSelected(QListWidget* from, QListWidget* to);
    void MoveAll(QListWidget* from, QListWidget* to);
    void Add(QListWidget* to, QListWidgetItem* item);
    void SetItem(QListWidget* list, int index);

    Parts parts;
};
