# Tests of this subsystem. Layout tests link the print library (QtGui, no widgets).
tasklane_add_test(printing/test_page_printer.cpp PRINT)
tasklane_add_test(printing/test_reports.cpp PRINT)
tasklane_add_test(printing/test_report_pdf.cpp PRINT)
tasklane_add_test(printing/test_print_dialogs.cpp WIDGETS)
tasklane_add_test(printing/test_cli_report.cpp)
