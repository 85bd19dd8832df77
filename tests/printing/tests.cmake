# Tests of this subsystem. The layout tests link the print library beside the widget support
# (whose precompiled headers match its Qt modules); they show no widget.
tasklane_add_test(printing/test_page_printer.cpp WIDGETS)
target_link_libraries(printing_test_page_printer PRIVATE tasklane_print)
tasklane_add_test(printing/test_reports.cpp WIDGETS)
target_link_libraries(printing_test_reports PRIVATE tasklane_print)
tasklane_add_test(printing/test_report_pdf.cpp WIDGETS)
target_link_libraries(printing_test_report_pdf PRIVATE tasklane_print)
tasklane_add_test(printing/test_print_dialogs.cpp WIDGETS)
tasklane_add_test(printing/test_cli_report.cpp CLI)
tasklane_add_test(printing/test_print_window.cpp WIDGETS)
