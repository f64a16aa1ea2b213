# Test programs of network discovery and connection.
set(_network_support network/network_test.cpp)
zarn_add_test(network_operator_name_test network/operator_name_test.cpp ${_network_support} THROUGH_RECORDER)
zarn_add_test(network_list_test network/network_list_test.cpp ${_network_support} THROUGH_RECORDER)
zarn_add_test(network_connect_test network/connect_test.cpp ${_network_support} THROUGH_RECORDER)
zarn_add_test(network_connect_parameters_test network/connect_parameters_test.cpp ${_network_support} THROUGH_RECORDER)
zarn_add_test(network_linked_test network/linked_test.cpp ${_network_support} LINK_ADAPTER)
