# The programme panel: what it shows of a short guide at an instant (the pure
# rules), its flow against a loopback Xtream server, and the panel in both
# forms in a real window under xvfb-run (skipped without a display).
orvia_add_test(guide_view SOURCES test_guide_view.cpp)
orvia_add_test(programme_guide SOURCES test_programme_guide.cpp guide_xtream.h state_fixtures.h state_harness.h
    LIBS orvia_test_support)
orvia_add_test(epg_panel SOURCES test_epg_panel.cpp guide_xtream.h state_fixtures.h
    LIBS orvia_test_support Qt6::QuickTest ENV QT_QPA_PLATFORM=xcb TZ=TRT-3)
target_compile_definitions(test_epg_panel PRIVATE
    ORVIA_SCREENSHOT_DIR="${CMAKE_CURRENT_SOURCE_DIR}/screenshots"
    ORVIA_EPG_PAGES="${CMAKE_CURRENT_SOURCE_DIR}/epg_panel")
set_tests_properties(orvia-epg_panel PROPERTIES SKIP_RETURN_CODE 77)
