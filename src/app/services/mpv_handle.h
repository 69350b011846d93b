#pragma once

#include <mpv/client.h>

#include <memory>

namespace orvia {

// A libmpv core shared between the player (GUI thread) and the video
// renderer (render thread). The renderer keeps its copy until it has freed
// its render context: mpv_terminate_destroy with a live render context aborts
// the process. When the last copy goes, the core is destroyed on a pool
// thread, because tearing down a live network stream takes a good part of a
// second and the releasing thread must not wait for it.
using MpvHandle = std::shared_ptr<mpv_handle>;

// Takes ownership of a created (not necessarily initialised) core.
MpvHandle adoptMpvHandle(mpv_handle* handle);

} // namespace orvia
