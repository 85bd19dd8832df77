# Tests of the toolbar, the tray icon and the window options.
tasklane_add_test(shell/test_toolbar_list.cpp)
tasklane_add_test(shell/test_shell_window.cpp WIDGETS)
