// Music files made with GStreamer itself in a private temporary directory, and waiting
// helpers for the graph's asynchronous work.
#pragma once

#include <gst/gst.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <type_traits>

#include "platform/dshow/dshow.h"
#include "tests/support/gst_encode.h"
#include "tests/support/patience.h"

// One second of a 440 Hz tone, 44100 Hz mono.
inline const std::string kTone = sw_test::ToneSource(10);

class MediaFixture : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    gst_init(nullptr, nullptr);
    char pattern[] = "/tmp/sw-dshow-XXXXXX";
    ASSERT_TRUE(mkdtemp(pattern));
    dir_ = pattern;
    Encode(std::string(kTone) + " ! audioconvert ! vorbisenc ! oggmux", "tone.ogg");
    Encode(std::string(kTone) + " ! wavenc", "tone.wav");
  }
  static void TearDownTestSuite() { std::filesystem::remove_all(dir_); }
  void SetUp() override { setenv("SCENEWEAVER_AUDIO_SINK", "fakesink", 1); }

  static std::string PathOf(const std::string& name) { return dir_ + "/" + name; }
  static std::u16string Wide(const std::string& s) { return std::u16string(s.begin(), s.end()); }
  static std::u16string WidePath(const std::string& name) { return Wide(PathOf(name)); }

  // Runs "<source> ! filesink" to its end.
  static void Encode(const std::string& source, const std::string& name) {
    sw_test::GstEncode(source, PathOf(name));
  }
  static void Write(const std::string& name, const std::string& bytes) {
    std::ofstream(PathOf(name), std::ios::binary) << bytes;
  }

  // Polls done() until it holds.
  template <class F>
  static bool WaitFor(F done) {
    return sw_test::WaitUntil(done, sw_test::PatienceLeft(), std::chrono::milliseconds(5));
  }

  // The next event of the graph, pumping its bus while waiting; 0 when none came.
  static LONG NextEvent(IMediaEventEx* events) {
    LONG code = 0;
    LONG_PTR p1 = 0, p2 = 0;
    if (!WaitFor([&] { return events->GetEvent(&code, &p1, &p2, 0) == S_OK; })) return 0;
    events->FreeEventParams(code, p1, p2);
    return code;
  }

  static inline std::string dir_;
};

template <class T>
constexpr const IID& IidOf() {
  if constexpr (std::is_same_v<T, IUnknown>) return IID_IUnknown;
  else return T::iid;
}

template <class T>
ComPtr<T> Query(IUnknown* object) {
  ComPtr<T> out;
  if (object) object->QueryInterface(IidOf<T>(), reinterpret_cast<void**>(out.ReleaseAndGetAddressOf()));
  return out;
}

inline ComPtr<IGraphBuilder> NewGraph() {
  ComPtr<IGraphBuilder> graph;
  CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder,
                   reinterpret_cast<void**>(graph.ReleaseAndGetAddressOf()));
  return graph;
}
