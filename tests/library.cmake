orvia_add_test(library SOURCES test_library.cpp)
# A zone east of UTC with a half-hour offset, so that local-time slips show.
orvia_add_test(formatters SOURCES test_formatters.cpp ENV "TZ=IST-5:30")
