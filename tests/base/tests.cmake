# Tests of this subsystem.
tasklane_add_test(base/test_calendar_dates.cpp)
tasklane_add_test(base/test_form_languages.cpp WIDGETS)
