/*
 * Turns a set cancel flag into a CancelledError; a null flag passes.
 */
#include "services/load_cancel.h"

#include "core/errors.h"

namespace orvia {

void throwIfCancelled(const CancelFlag& flag)
{
    if (flag && flag->load())
        throw CancelledError(QStringLiteral("load cancelled"));
}

} // namespace orvia
