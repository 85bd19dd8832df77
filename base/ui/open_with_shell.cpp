/*
 * Hands a document, address or folder to the desktop and leaves behind a callback that reports
 * failure. Each callback copies its text but only refers to the prompts, so they must outlast it.
 */
#include "base/ui/open_with_shell.h"

#include "base/language.h"
#include "base/message_ids.h"
#include "base/prompts.h"
#include "platform/ui/shell_open.h"

#include <QDir>

void OpenWithShell(const QString& text, Prompts& prompts, QObject* context)
{
    // Only the bare scheme is turned away here; "mailto:" with an address behind it goes on to the
    // desktop.
    if (text.isEmpty() || text == QLatin1String("mailto:")) {
        prompts.Ask(BoxKind::Warning, Buttons::Ok, MessageText(msg::NothingToOpen));
        return;
    }
    OpenInDesktop(text, context, [&prompts, text] {
        prompts.Ask(BoxKind::Warning, Buttons::Ok,
                    MessageText(msg::DesktopCannotOpen) + u'\n' + QDir::toNativeSeparators(text));
    });
}

void OpenFolderWithShell(const QString& folder, Prompts& prompts, QObject* context)
{
    // The failure names the folder that was to be shown, also when none was given.
    const QString shown = folder.isEmpty() ? QDir::homePath() : folder;
    OpenFileManager(shown, context, [&prompts, folder = shown] {
        prompts.Ask(BoxKind::Warning, Buttons::Ok,
                    MessageText(msg::DesktopCannotOpenFolder) + u'\n' +
                        QDir::toNativeSeparators(folder));
    });
}
