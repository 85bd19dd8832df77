/*
 * Answers an empty target with a warning box and passes every other text to the desktop unchanged.
 */
#include "shell/open_with_shell.h"

#include "platform/shell_open.h"
#include "shell/language.h"
#include "shell/prompts.h"

void OpenWithShell(const QString& text, Prompts& prompts)
{
    if (text.isEmpty() || text == QLatin1String("mailto:")) {
        prompts.Ask(BoxKind::Warning, Buttons::Ok, MessageText(188));
        return;
    }
    OpenInDesktop(text);
}
