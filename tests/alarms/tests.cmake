# Tests of this subsystem.
tasklane_add_test(alarms/test_alarm_scan.cpp)
tasklane_add_test(alarms/test_alarm_actions.cpp)
tasklane_add_test(alarms/test_alarm_clock.cpp WIDGETS)
tasklane_add_test(alarms/test_alarm_dialog.cpp WIDGETS)
tasklane_add_test(alarms/test_alarm_scheduler.cpp WIDGETS)
tasklane_add_test(alarms/test_desktop_notification.cpp WIDGETS)
tasklane_add_test(alarms/test_alarm_sound.cpp WIDGETS)
