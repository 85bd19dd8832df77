# Tests of the toolbar, the tray icon and the window options.
tasklane_add_test(shell/test_toolbar_list.cpp)
tasklane_add_test(shell/test_shell_window.cpp WIDGETS)
tasklane_add_test(shell/test_tray_host.cpp WIDGETS
    LAUNCHER ${CMAKE_CURRENT_SOURCE_DIR}/shell/with_tray_host.sh)
tasklane_add_test(shell/test_mnemonics.cpp WIDGETS)
