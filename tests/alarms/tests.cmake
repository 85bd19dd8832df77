# Tests of this subsystem.
tasklane_add_test(alarms/test_alarm_scan.cpp)
tasklane_add_test(alarms/test_alarm_actions.cpp)
