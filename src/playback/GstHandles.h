// Owning handles for GStreamer objects: every reference taken is dropped on
// every path.
#pragma once

#include <gst/gst.h>

#include <memory>

namespace quendra {

// unique_ptr deleter; the null check lets an empty handle be destroyed or reset without calling
// into GStreamer.
struct GstObjectUnref {
    void operator()(gpointer object) const {
        if (object)
            gst_object_unref(object);
    }
};
struct GstMessageUnref {
    void operator()(GstMessage* message) const {
        if (message)
            gst_message_unref(message);
    }
};
struct GstCapsUnref {
    void operator()(GstCaps* caps) const {
        if (caps)
            gst_caps_unref(caps);
    }
};
struct GErrorFree {
    void operator()(GError* error) const {
        if (error)
            g_error_free(error);
    }
};
// No null check is needed because g_free ignores null.
struct GFreeDeleter {
    void operator()(gpointer p) const { g_free(p); }
};

using GstElementPtr = std::unique_ptr<GstElement, GstObjectUnref>;
using GstBusPtr = std::unique_ptr<GstBus, GstObjectUnref>;
using GstMessagePtr = std::unique_ptr<GstMessage, GstMessageUnref>;
using GstCapsPtr = std::unique_ptr<GstCaps, GstCapsUnref>;
using GErrorPtr = std::unique_ptr<GError, GErrorFree>;
using GCharPtr = std::unique_ptr<gchar, GFreeDeleter>;

// A pipeline that is brought to the NULL state before its last reference
// goes, so no streaming thread outlives it.
class GstPipelineOwner {
public:
    GstPipelineOwner() = default;
    explicit GstPipelineOwner(GstElement* pipeline) : pipeline_(pipeline) {}
    // Copying is deleted so that exactly one owner stops and releases each pipeline.
    GstPipelineOwner(const GstPipelineOwner&) = delete;
    GstPipelineOwner& operator=(const GstPipelineOwner&) = delete;
    ~GstPipelineOwner() { Reset(); }

    // Takes over a reference the caller already holds; any pipeline held before is first stopped
    // and released through Reset.
    void Adopt(GstElement* pipeline) {
        Reset();
        pipeline_.reset(pipeline);
    }
    GstElement* get() const { return pipeline_.get(); }
    explicit operator bool() const { return pipeline_ != nullptr; }
    // The state change comes before the unref so the pipeline is stopped while this owner still
    // holds its reference; on an empty owner nothing happens.
    void Reset() {
        if (pipeline_)
            gst_element_set_state(pipeline_.get(), GST_STATE_NULL);
        pipeline_.reset();
    }

private:
    GstElementPtr pipeline_;
};

} // namespace quendra
