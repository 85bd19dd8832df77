#pragma once

#include <QIcon>
#include <QPixmap>

// The tray icon's pictures, drawn by the program: 0 the program icon, 1 to 31 a calendar page
// showing that day of the month in red, 33 a yellow star on a dark blue ground. Any other
// number gives the program icon.
QIcon TrayPicture(int number);
// The picture at one size (the tray's own size is chosen by the desktop).
QPixmap DrawTrayPicture(int number, int size);
