# Tests of the options dialog's pages.
tasklane_add_test(preferences/test_options_pages.cpp WIDGETS)
