#pragma once

// What the VOD browser shows below its title row, from the state of its kind.
namespace orvia {

enum class VodBrowserBody {
    XtreamOnly, // no list, or one that is not Xtream: the explanation
    Loading, // the first load: the large spinner
    Problem, // the load failed with nothing to show: the problem view
    EmptyLibrary, // "Bu listede filmler yok."
    Browser, // search row, category bar and grid
};

struct VodKindStatus {
    bool xtreamActive = false; // an active list of the Xtream kind
    bool loading = false;
    bool libraryEmpty = true;
    bool hasError = false;
};

// The first that applies: not Xtream, loading with nothing yet, failed with
// nothing to show, nothing in the list, else the browser. An error with
// items already loaded shows the browser and no error.
VodBrowserBody vodBrowserBody(const VodKindStatus& status);
// The small spinner beside the title: a reload while items are shown.
bool vodTitleSpinner(const VodKindStatus& status);

} // namespace orvia
