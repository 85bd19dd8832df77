#include "preferences/ui/options_controller.h"

#include "preferences/ui/options_dialog.h"
#include "preferences/ui/task_setup.h"
#include "shell/ui/command_registry.h"
#include "shell/ui/window_context.h"
#include "store/workspace.h"
#include "tasklist/ui/task_list_view.h"

#include <QAction>

OptionsController::OptionsController(WindowContext& context, TaskListView* list, QObject* parent)
    : QObject(parent)
    , context(context)
    , list(list)
{
    context.Commands().On(cmd::Options, this, &OptionsController::openOptions);
}

void OptionsController::openOptions()
{
    ShowOptions(QStringLiteral("tsGeneral"));
}

void OptionsController::ShowOptions(const QString& page)
{
    context.CommitNotes();
    std::vector<NameEdit> nameEdits;
    bool accepted = false;
    bool toolbarChanged = false;
    bool columnsChanged = false;
    {
        FlagScope modal = context.ModalScope();
        OptionsDialog options(context.Work(), context.Questions(), context.Window());
        options.SetDialogRunner(context.Runner());
        options.SetSoundPlayer(playSound);
        options.ShowPage(page);
        accepted = ExecModal(context.Runner(), options) == QDialog::Accepted;
        nameEdits = options.NameEdits();
        toolbarChanged = options.ToolbarChanged();
        columnsChanged = options.ColumnsChanged();
    }
    if (accepted) {
        if (columnsChanged && list)
            list->LoadColumnLayout();
        Q_EMIT Accepted(toolbarChanged);
    }
    // Renamed and deleted names reach the tasks whatever closed the dialog; the store announces
    // them, and a closing that changed no task still has its follow-up.
    if (context.Work().taskStore.ApplyNameEdits(nameEdits) == 0)
        context.AfterTaskChange({TaskChangeKind::OptionsChanged, -1, false});
}

TaskSetupRunner OptionsController::TaskSetup()
{
    // The window's runner is read when Setup is pressed: tests set it after composition.
    return [this](QWidget& dialog, const TaskSetupState& before) {
        return OptionsSetupRunner(context.Work(), context.Questions(), context.Runner())(dialog,
                                                                                         before);
    };
}
