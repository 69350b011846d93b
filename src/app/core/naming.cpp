// Placeholder implementation: replaced by the real matchers.
#include "naming.h"
#include "utf8.h"

namespace orvia {
ParsedNameUtf8 parseNameUtf8(std::string_view raw, bool, NameScratch&) { return { utf8::trim(raw), {}, {} }; }
TitleUtf8 parseTitleUtf8(std::string_view raw, NameScratch&) { return { utf8::trim(raw), 0, {} }; }
void foldForSearchUtf8(std::string_view text, std::string& out) { out.append(text); }
bool isSeparatorNameUtf8(std::string_view) { return false; }
bool looksAdultUtf8(std::string_view) { return false; }
ParsedName parseName(const QString& raw, bool) { return { raw.trimmed(), {}, {} }; }
QString smartCase(const QString& t) { return t; }
QString upperTr(const QString& t) { return t.toUpper(); }
QString lowerTr(const QString& t) { return t.toLower(); }
bool isSeparatorName(const QString&) { return false; }
bool looksAdult(const QString&) { return false; }
QString foldForSearch(const QString& t) { return t.toLower(); }
Title Title::parse(const QString& raw) { return { raw.trimmed(), {}, {} }; }
}
