# Companion service client, against the scripted loopback server.
orvia_add_test(orvia_api SOURCES test_orvia_api.cpp LIBS orvia_test_support)
