tasklane_add_test(exchange/test_delimited.cpp)
tasklane_add_test(exchange/test_export.cpp)
tasklane_add_test(exchange/test_import.cpp)
tasklane_add_test(exchange/test_icalendar.cpp)
