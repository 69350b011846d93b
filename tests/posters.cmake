# Posters: the colour rule, the card height, the row subtitle and the poster
# list model; the picture, the card and the home row in a real window under
# xvfb-run, with pictures from a loopback server. Without a display it
# reports itself skipped.
orvia_add_test(posters SOURCES test_posters.cpp
    LIBS orvia_test_support ENV QT_QPA_PLATFORM=xcb)
target_compile_definitions(test_posters PRIVATE
    ORVIA_SCREENSHOT_DIR="${CMAKE_CURRENT_SOURCE_DIR}/screenshots"
    ORVIA_POSTER_PAGES="${CMAKE_CURRENT_SOURCE_DIR}/posters")
set_tests_properties(orvia-posters PROPERTIES SKIP_RETURN_CODE 77)
