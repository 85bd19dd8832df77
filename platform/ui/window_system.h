#pragma once

// What the desktop's window system lets a program do with its own windows. Under Wayland the
// compositor alone places windows, keeps them on top and minimizes them, and tells the program
// neither where a window is nor that it was minimized: such requests are left unmade there.
bool WindowSystemIsWayland();
