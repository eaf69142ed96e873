// Owning handle for a libmpv player: terminated and destroyed on every path.
#pragma once

#include <mpv/client.h>

#include <memory>

namespace quendra {

struct MpvTerminateDestroy {
    void operator()(mpv_handle* handle) const {
        if (handle)
            mpv_terminate_destroy(handle);
    }
};
using MpvHandlePtr = std::unique_ptr<mpv_handle, MpvTerminateDestroy>;

} // namespace quendra
