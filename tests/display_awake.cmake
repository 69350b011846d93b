# Keeping the display awake, against a fake screen saver on a private D-Bus
# session: the program runs itself through dbus-run-session with
# display_awake/session.conf. Its video view cases need xvfb-run; without a
# display they are skipped and the D-Bus cases run offscreen.
if(UNIX AND NOT APPLE)
    find_package(Qt6 REQUIRED COMPONENTS DBus)
    orvia_add_test(display_awake SOURCES test_display_awake.cpp playback_media.h video_page.h
        LIBS orvia_test_support Qt6::DBus Qt6::GuiPrivate ENV QT_QPA_PLATFORM=xcb)
    target_compile_definitions(test_display_awake PRIVATE
        ORVIA_DISPLAY_AWAKE_DIR="${CMAKE_CURRENT_SOURCE_DIR}/display_awake")
endif()
