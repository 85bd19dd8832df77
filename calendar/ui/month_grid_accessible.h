#pragma once

// The month grid is painted, so screen readers learn of its cells through an accessible
// interface of its own: a table of seven weekday headings over six weeks of day cells, each day
// named by its date in words and described by its marks and hint.

// Makes every month grid answer with that interface; called by the grid, once is enough.
void InstallMonthGridAccessibility();
