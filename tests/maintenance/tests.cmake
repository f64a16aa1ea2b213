# Test programs of device maintenance.
zarn_add_test(maintenance_test maintenance/maintenance_test.cpp THROUGH_RECORDER)
