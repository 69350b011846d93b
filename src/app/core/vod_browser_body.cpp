/*
 * Picks the view by a chain of early returns whose order is the precedence.
 */
#include "vod_browser_body.h"

namespace orvia {

VodBrowserBody vodBrowserBody(const VodKindStatus& status)
{
    if (!status.xtreamActive)
        return VodBrowserBody::XtreamOnly;
    if (status.loading && status.libraryEmpty)
        return VodBrowserBody::Loading;
    // A load under way has already returned, so a retry with the old error still set shows the
    // spinner.
    if (status.hasError && status.libraryEmpty)
        return VodBrowserBody::Problem;
    if (status.libraryEmpty)
        return VodBrowserBody::EmptyLibrary;
    return VodBrowserBody::Browser;
}

bool vodTitleSpinner(const VodKindStatus& status)
{
    return status.loading && !status.libraryEmpty;
}

} // namespace orvia
