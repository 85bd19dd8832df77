# Tests of this subsystem. Layout tests link the print library (QtGui, no widgets).
tasklane_add_test(printing/test_page_printer.cpp)
target_link_libraries(printing_test_page_printer PRIVATE tasklane_print)
tasklane_add_test(printing/test_reports.cpp)
target_link_libraries(printing_test_reports PRIVATE tasklane_print)
tasklane_add_test(printing/test_report_pdf.cpp)
target_link_libraries(printing_test_report_pdf PRIVATE tasklane_print)
tasklane_add_test(printing/test_print_dialogs.cpp WIDGETS)
tasklane_add_test(printing/test_cli_report.cpp)
