#pragma once

#include <QString>

namespace orvia {

// The address with "http://" in front unless it already starts with
// "http://" or "https://" (compared case-sensitively, as providers' forms
// are read). Nothing else is changed: callers trim by their own rules first.
QString withHttpScheme(QString address);

} // namespace orvia
