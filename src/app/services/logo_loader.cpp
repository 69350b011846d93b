/*
 * Hands the base loader what sets logos apart: the decode size rule, the log category and the
 * noun.
 */
#include "services/logo_loader.h"

#include "core/logging.h"
#include "services/logo_decode.h"

namespace orvia {

LogoLoader::LogoLoader(QObject* parent)
    : LogoLoader(Limits {}, parent)
{
}

LogoLoader::LogoLoader(Limits limits, QObject* parent)
    : ImageLoader(
        { .decodeSize = logoDecodeSize, .category = lcLogo, .noun = QStringLiteral("logo") }, limits, parent)
{
}

} // namespace orvia
