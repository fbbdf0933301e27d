/*
 * Builds the element music plays into: the seam's pipeline description when it is set and parses
 * into a bin, else a new autoaudiosink. An unusable description is logged and whatever it produced
 * is freed.
 */
#include "platform/dshow/audio_sink.h"

#include <gst/gst.h>

#include <cstdio>
#include <cstdlib>

#include "platform/log.h"
#include "platform/seams.h"

GstElement* MakeAudioSink() {
  if (const auto description = sw::seams::AudioSink()) {
    GError* error = nullptr;
    // A bin can come back together with an error; then both are dropped.
    GstElement* bin = gst_parse_bin_from_description(description->c_str(), TRUE, &error);
    if (bin && !error) return bin;
    sw::Log(sw::LogLevel::kWarning, "SCENEWEAVER_AUDIO_SINK \"%s\" unusable (%s); using the default",
                 description->c_str(), error ? error->message : "no element");
    if (error) g_error_free(error);
    if (bin) gst_object_unref(bin);
  }
  return gst_element_factory_make("autoaudiosink", nullptr);
}
