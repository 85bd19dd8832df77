#pragma once

class QDateTimeEdit;

// Lets the user type into a date or time box wherever the cursor went: focus or a click
// selects the section under the cursor, so typed digits replace it, and the box moves on to
// the next section by itself once one is full. A separator typed right after such a move is
// taken as already done ("14:30" and "1430" both give 14:30).
void MakeSectionsTypable(QDateTimeEdit* box);
