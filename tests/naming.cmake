# Name normalisation and search folding : the hand-written matchers
# against the rules' edge cases and the QRegularExpression reference.
orvia_add_test(naming SOURCES
    test_naming.cpp
    reference/naming_reference.h reference/naming_reference.cpp)
