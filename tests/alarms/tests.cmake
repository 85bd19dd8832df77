# Tests of this subsystem.
tasklane_add_test(alarms/test_alarm_scan.cpp)
tasklane_add_test(alarms/test_alarm_actions.cpp)
tasklane_add_test(alarms/test_alarm_clock.cpp WIDGETS)
tasklane_add_test(alarms/test_alarm_dialog.cpp WIDGETS)
tasklane_add_test(alarms/test_alarm_scheduler.cpp WIDGETS)
tasklane_add_test(alarms/test_desktop_notification.cpp WIDGETS)
tasklane_add_test(alarms/test_alarm_sound.cpp WIDGETS)
tasklane_add_test(alarms/test_alarm_window.cpp WIDGETS)
tasklane_add_test(alarms/test_cli_alarms.cpp CLI)
tasklane_add_test(alarms/test_alarm_clock_change.cpp WIDGETS CLI)
tasklane_add_test(alarms/test_alarm_focus.cpp WIDGETS
    LAUNCHER ${CMAKE_CURRENT_SOURCE_DIR}/alarms/on_own_display.sh)
