# Test programs of event notification.
zarn_add_test(events_test events/events_test.cpp events/event_support.cpp THROUGH_RECORDER)
zarn_add_test(events_connect_time_test events/connect_time_test.cpp events/event_support.cpp LINK_ADAPTER)
zarn_add_test(events_stress_test events/event_stress_test.cpp events/event_support.cpp THROUGH_RECORDER)
zarn_add_test(events_connected_time_test events/connected_time_test.cpp events/event_support.cpp THROUGH_RECORDER)
# The host contract around callbacks: threads, teardown, connect time, names.
zarn_add_test(events_host_contract_test events/host_contract_test.cpp events/event_support.cpp)
zarn_add_test(events_uninit_in_callback_test events/uninit_in_callback_test.cpp events/event_support.cpp)
