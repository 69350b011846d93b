orvia_add_test(models SOURCES test_models.cpp)
# The zapping rules of the live player: the step target and the reconnect waits.
orvia_add_test(zapping SOURCES test_zapping.cpp)
