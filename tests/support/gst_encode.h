// Short media files made with GStreamer itself, for tests that play them.
#pragma once

#include <gst/gst.h>
#include <gtest/gtest.h>

#include <string>

namespace sw_test {

// A 440 Hz tone of the given tenths of a second, 44100 Hz mono S16LE.
inline std::string ToneSource(int tenths) {
  return "audiotestsrc num-buffers=" + std::to_string(tenths) +
         " samplesperbuffer=4410 ! audio/x-raw,format=S16LE,rate=44100,channels=1";
}

// Runs "<source> ! filesink location=<path>" to its end (at most 20 s).
inline void GstEncode(const std::string& source, const std::string& path) {
  GError* error = nullptr;
  const std::string text = source + " ! filesink location=" + path;
  GstElement* pipeline = gst_parse_launch(text.c_str(), &error);
  ASSERT_TRUE(pipeline && !error) << text;
  gst_element_set_state(pipeline, GST_STATE_PLAYING);
  GstBus* bus = gst_element_get_bus(pipeline);
  GstMessage* msg = gst_bus_timed_pop_filtered(
      bus, 20 * GST_SECOND, static_cast<GstMessageType>(GST_MESSAGE_EOS | GST_MESSAGE_ERROR));
  ASSERT_TRUE(msg && GST_MESSAGE_TYPE(msg) == GST_MESSAGE_EOS) << text;
  gst_message_unref(msg);
  gst_object_unref(bus);
  gst_element_set_state(pipeline, GST_STATE_NULL);
  gst_object_unref(pipeline);
}

}  // namespace sw_test
