# The category picker, the category sheet, the group filter and the library
# sheet in the real application window over a fixture list with several
# groups; run under xvfb-run (without a display it reports itself skipped).
orvia_add_test(category_picker SOURCES test_category_picker.cpp state_fixtures.h
    LIBS orvia_test_support Qt6::QuickTest ENV QT_QPA_PLATFORM=xcb)
target_compile_definitions(test_category_picker PRIVATE
    ORVIA_PICKER_PAGE="${CMAKE_CURRENT_SOURCE_DIR}/category_picker/PickerPage.qml"
    ORVIA_SCREENSHOT_DIR="${CMAKE_CURRENT_SOURCE_DIR}/screenshots")
set_tests_properties(orvia-category_picker PROPERTIES SKIP_RETURN_CODE 77)
# The pure rules of the category lists.
orvia_add_test(category_rules SOURCES test_category_rules.cpp)
# The category list model and the library sheet flow without QML.
orvia_add_test(category_list_model SOURCES test_category_list_model.cpp)
# The picker's flow over a booted application state, without QML.
orvia_add_test(category_picker_flow SOURCES test_category_picker_flow.cpp state_fixtures.h state_harness.h
    LIBS orvia_test_support)
