#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

class QWidget;
class SettingsStore;

// Keeps a window's place in its placement record "Forms\<subkey>": restored when the window is
// first shown, stored when it is hidden or closed. The main window also keeps its show state
// as "ShowCmd" (1 normal, 2 minimized, 3 maximized).
class FormPlacement : public QObject {
    Q_OBJECT
public:
    FormPlacement(QWidget* form, SettingsStore& store, const QString& subkey,
                  bool withShowState = false);

    // An inactive record neither applies nor stores anything.
    void SetActive(bool active) { this->active = active; }
    bool IsActive() const { return active; }
    void Restore();
    void Store();
    QString Section() const;

    static constexpr int ShowNormal = 1;
    static constexpr int ShowMinimized = 2;
    static constexpr int ShowMaximized = 3;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QWidget> form;
    SettingsStore& store;
    QString subkey;
    bool withShowState;
    bool active = true;
    bool restored = false;
};
