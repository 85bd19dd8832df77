# Tests of this subsystem.
tasklane_add_test(calendar/test_special_days.cpp)
tasklane_add_test(calendar/test_diary.cpp)
tasklane_add_test(calendar/test_month_map.cpp)
tasklane_add_test(calendar/test_calendar_panel.cpp WIDGETS)
tasklane_add_test(calendar/test_special_editor.cpp WIDGETS)
tasklane_add_test(calendar/test_calendar_window.cpp WIDGETS)
tasklane_add_test(calendar/test_cli_calendar.cpp CLI)
