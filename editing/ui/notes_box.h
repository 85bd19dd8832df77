#pragma once

class QPlainTextEdit;
class StringTable;
class Workspace;

// The main window's notes box shows the notes of the selected view row; the caret ends up at
// the end of the first line, the beginning of the notes in view.
void ShowTaskNotes(QPlainTextEdit* box, const StringTable& view, int viewRow);
// CommitNotes for the notes box: when it was edited since it was filled, its text goes into the
// view row and the task-table row of the task; the box then counts as unedited. True when it
// was edited.
bool CommitNotesBox(Workspace& ws, int viewRow, QPlainTextEdit* box);
