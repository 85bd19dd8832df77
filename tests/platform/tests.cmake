tasklane_add_test(platform/test_platform.cpp)
tasklane_add_test(platform/test_atomic_file.cpp)
tasklane_add_test(platform/test_dataset_lock.cpp)
tasklane_add_test(platform/test_instance_guard.cpp)
