/*
 * Hands texts and folders to the desktop and words the warnings shown to the user. The callbacks
 * copy the text but refer to the caller's Prompts, which must therefore live until they can no
 * longer run.
 */
#include "shell/open_with_shell.h"

#include "platform/shell_open.h"
#include "shell/language.h"
#include "shell/prompts.h"

#include <QDir>

void OpenWithShell(const QString& text, Prompts& prompts, QObject* context)
{
    if (text.isEmpty() || text == QLatin1String("mailto:")) {
        prompts.Ask(BoxKind::Warning, Buttons::Ok, MessageText(188));
        return;
    }
    OpenInDesktop(text, context, [&prompts, text] {
        prompts.Ask(BoxKind::Warning, Buttons::Ok,
                    MessageText(1150) + QDir::toNativeSeparators(text));
    });
}

void OpenFolderWithShell(const QString& folder, Prompts& prompts, QObject* context)
{
    OpenFileManager(folder, context, [&prompts, folder] {
        prompts.Ask(BoxKind::Warning, Buttons::Ok,
                    MessageText(1151) + QDir::toNativeSeparators(folder));
    });
}
