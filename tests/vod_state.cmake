# The VOD state against a loopback Xtream provider and the playlist state.
orvia_add_test(vod_state SOURCES test_vod_state.cpp state_fixtures.h state_harness.h LIBS orvia_test_support)
