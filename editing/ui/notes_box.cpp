#include "editing/ui/notes_box.h"

#include "editing/task_commands.h"
#include "store/notes.h"
#include "store/string_table.h"
#include "store/task_fields.h"

#include <QPlainTextEdit>
#include <QTextBlock>

void ShowTaskNotes(QPlainTextEdit* box, const StringTable& view, int viewRow)
{
    box->clear();
    if (viewRow >= 0 && viewRow < view.RowCount()) {
        const QString& cell = view.Cell(TaskField::Notes, viewRow);
        if (!cell.isEmpty())
            box->setPlainText(DecodeNotesText(cell));
    }
    QTextCursor cursor(box->document()->firstBlock());
    cursor.movePosition(QTextCursor::EndOfBlock);
    box->setTextCursor(cursor);
    box->ensureCursorVisible();
    box->document()->setModified(false);
}

bool CommitNotesBox(Workspace& ws, int viewRow, QPlainTextEdit* box)
{
    if (!box || !box->document()->isModified())
        return false;
    CommitNotes(ws, viewRow, box->toPlainText());
    box->document()->setModified(false);
    return true;
}
