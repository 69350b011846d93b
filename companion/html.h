#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace orvia::companion {

// Text made safe inside HTML element content and quoted attribute values:
// & < > " ' become character references.
std::string htmlEscape(std::string_view text);

// Percent-encodes everything but unreserved characters, for a URL query value.
std::string queryComponent(std::string_view text);

// Decodes an application/x-www-form-urlencoded body into name -> value; the
// first occurrence of a name wins. Empty for a broken escape or for text that
// is not valid UTF-8 once decoded.
std::optional<std::map<std::string, std::string>> parseFormBody(std::string_view body);

} // namespace orvia::companion
