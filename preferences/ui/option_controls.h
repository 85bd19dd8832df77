#pragma once

#include "base/ui/modal_runner.h"
#include "settings/keys.h"

#include <QColor>
#include <QList>
#include <QObject>

#include <functional>
#include <optional>

class QAbstractButton;
class QCheckBox;
class QListWidget;
class QPushButton;
class SettingsStore;

// A check box and the boolean setting it edits; `defaultsTo` is what "Defaults" sets it to
// (none: "Defaults" leaves it as it is).
struct CheckSetting {
    QCheckBox* box;
    BoolKey key;
    std::optional<bool> defaultsTo;
};
void LoadChecks(const QList<CheckSetting>& checks, const SettingsStore& store);
void SaveChecks(const QList<CheckSetting>& checks, SettingsStore& store);
void DefaultChecks(const QList<CheckSetting>& checks);

// A check list the user reorders with "Move up" and "Move down" (the entry changes places with
// its neighbour and stays selected) and by drag and drop. Changed() on every move and tick.
class ReorderableList : public QObject {
    Q_OBJECT
public:
    ReorderableList(QListWidget* list, QAbstractButton* up, QAbstractButton* down,
                    QObject* parent = nullptr);
    // Refills the list; that is no change.
    void Fill(const QList<QPair<QString, bool>>& items, const QList<QVariant>& data = {});
    QList<QPair<QString, bool>> Items() const;
    QList<QVariant> Data() const;
    void MoveSelected(int step);

Q_SIGNALS:
    void Changed();

private:
    QListWidget* list;
    bool filling = false;
};

// A colour swatch: a button showing the colour ($00BBGGRR) it holds, as `shown` draws it (the
// list adapts its default colours to the desktop's palette); a click opens the desktop's colour
// dialog, and the swatch takes the colour chosen there.
class ColorSwatch : public QObject {
    Q_OBJECT
public:
    using ShownColor = std::function<QColor(int bgr, const QPalette& palette)>;
    ColorSwatch(QPushButton* button, const ModalRunner& runner, ShownColor shown = {},
                QObject* parent = nullptr);
    void SetValue(int bgr);
    int Value() const { return value; }
    void Choose();

private:
    QColor Shown() const;

    QPushButton* button;
    const ModalRunner& runner;
    ShownColor shown;
    int value = 0;
};
