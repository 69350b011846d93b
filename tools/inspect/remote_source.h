#pragma once

#include "catalog_set.h"

#include <QString>

#include <optional>

namespace orvia::inspect {

// Network sources, loaded with the catalogue loader's rules. They run a
// nested event loop, so a QCoreApplication must exist; call them from its
// thread. On failure they give none and set `error` to the Turkish message
// of friendlyError, which never holds the password.

// An M3U playlist at an http or https address.
std::optional<CatalogSet> loadM3uAddress(const QString& address, QString& error);

// An Xtream account: the account check first, then live channels, movies
// and series (requested together).
std::optional<CatalogSet> loadXtreamAccount(
    const QString& server, const QString& username, const QString& password, QString& error);

} // namespace orvia::inspect
