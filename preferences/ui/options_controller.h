#pragma once

#include "editing/ui/task_dialog.h"

#include <QObject>
#include <QString>

#include <functional>

class TaskListView;
class WindowContext;

// The options dialog opened from the File menu and the toolbar.
class OptionsController : public QObject {
    Q_OBJECT
public:
    // `list`: the task list whose columns follow the dialog's column list.
    OptionsController(WindowContext& context, TaskListView* list, QObject* parent = nullptr);

    // Opens the dialog on `page` (an object name of its pages).
    void openOptions();
    void ShowOptions(const QString& page);
    // The task dialog's Setup: this dialog on its projects page, run the window's way.
    TaskSetupRunner TaskSetup();
    // How the alarms page's "Play sound" plays a file once.
    void SetSoundPlayer(std::function<void(const QString&)> play) { playSound = std::move(play); }

Q_SIGNALS:
    // The dialog was closed with OK (before the window's follow-up of every closing).
    void Accepted(bool toolbarChanged);

private:
    WindowContext& context;
    TaskListView* list;
    std::function<void(const QString&)> playSound;
};
