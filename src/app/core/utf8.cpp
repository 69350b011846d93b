// Placeholder implementation: replaced by the real decoder.
#include "utf8.h"
namespace orvia::utf8 {
char32_t decode(std::string_view t, std::size_t& p) { return (unsigned char)t[p++]; }
char32_t decodeBackward(std::string_view t, std::size_t& e) { return (unsigned char)t[--e]; }
void append(std::string& out, char32_t cp) { out.push_back(char(cp)); }
std::string_view trim(std::string_view t) {
  while (!t.empty() && isWhitespace((unsigned char)t.front())) t.remove_prefix(1);
  while (!t.empty() && isWhitespace((unsigned char)t.back())) t.remove_suffix(1);
  return t; }
}
