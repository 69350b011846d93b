# M3U parser: structure, attribute matching and bad-input tests
orvia_add_test(m3u_parser SOURCES test_m3u_parser.cpp)
