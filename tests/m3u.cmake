# M3U parser: structure, attribute matching and bad-input tests
orvia_add_test(m3u_parser SOURCES test_m3u_parser.cpp)
# The parser's up-front reserve, with every allocation of the program watched.
orvia_add_test(m3u_reserve SOURCES test_m3u_reserve.cpp)
