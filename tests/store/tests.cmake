tasklane_add_test(store/test_data_files.cpp)
tasklane_add_test(store/test_datasets.cpp)
tasklane_add_test(store/test_dataset_dialogs.cpp WIDGETS)
tasklane_add_test(app/test_cli_dataset.cpp CLI)
