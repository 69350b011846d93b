#pragma once

// Default (locale-independent) case data that QChar leaves out, for the name
// functions. Simple mappings come from QChar; these tables add the rest.
// Generated from Qt 6.4 and its PCRE2 10.42 (both Unicode 14);
// tests/test_naming.cpp checks every code point against QString::toUpper and
// toLower and against \p{Cased} and \p{Case_Ignorable}. Pure data: any thread.
namespace orvia::unicode {

// A full upper-case mapping that QChar::toUpper does not give
// (SpecialCasing.txt, unconditional part). The only such lower-case mapping
// is U+0130 -> "i\u0307", which the lower-casing handles itself.
struct SpecialUpper {
    char32_t from;
    char32_t to[3]; // unused trailing entries are 0
};

// The full mapping of `c`, or nullptr when QChar::toUpper gives it.
const SpecialUpper* specialUpper(char32_t c);

// The Cased and Case_Ignorable properties, which decide Final_Sigma.
bool isCased(char32_t c);
bool isCaseIgnorable(char32_t c);

} // namespace orvia::unicode
