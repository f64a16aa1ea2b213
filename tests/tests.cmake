# Test programs of the adapter core and the platform pieces.
zarn_add_test(core_lifecycle_test core/lifecycle_test.cpp)
zarn_add_test(export_table_test core/export_table_test.cpp)
