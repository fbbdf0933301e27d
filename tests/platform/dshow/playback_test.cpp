/*
 * Plays generated tone files through the whole graph and checks completion events and window
 * notifications, files that cannot be played, durations, rewinding, seeking before preroll, volume
 * at the sink and the stop position. Music bundles a graph with the four interfaces the player
 * uses, and DShowNotify adds a real window that receives the graph's WM_APP notifications. Sound
 * reaches a WAV file through SCENEWEAVER_AUDIO_SINK, and ReadWav measures it: 44100 mono samples
 * make one second, and the peak shows the volume.
 */
#include <cstdint>
#include <cstring>
#include <vector>

#include "media_fixture.h"
#include "platform/win32/message.h"
#include "platform/win32/window.h"
#include "platform/win32/winuser.h"
#include "tests/support/window_class.h"

namespace {

// Default handling only; the window exists just to receive posted messages.
LRESULT PlainProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

// The graph with the interfaces the music player takes from it.
struct Music {
  // Members are initialised in declaration order, so graph exists before the other members query
  // it.
  ComPtr<IGraphBuilder> graph = NewGraph();
  ComPtr<IMediaControl> control = Query<IMediaControl>(graph.Get());
  ComPtr<IMediaSeeking> seeking = Query<IMediaSeeking>(graph.Get());
  ComPtr<IMediaEventEx> events = Query<IMediaEventEx>(graph.Get());
  ComPtr<IBasicAudio> audio = Query<IBasicAudio>(graph.Get());

  // The source-filter path: add, find the pin, render it, rewind, run.
  HRESULT PlayThroughSource(const std::u16string& path) {
    ComPtr<IBaseFilter> source;
    HRESULT hr = graph->AddSourceFilter(path.c_str(), path.c_str(), source.ReleaseAndGetAddressOf());
    if (FAILED(hr)) return hr;
    ComPtr<IPin> pin;
    if (FAILED(hr = source->FindPin(u"Output", pin.ReleaseAndGetAddressOf()))) return hr;
    // The results of Stop, Render and the rewind are ignored; only Run's result is returned.
    control->Stop();
    graph->Render(pin.Get());
    LONGLONG zero = 0;
    // Starts at zero and leaves the stop position alone.
    seeking->SetPositions(&zero, AM_SEEKING_AbsolutePositioning, &zero, AM_SEEKING_NoPositioning);
    return control->Run();
  }
  HRESULT PlayWholeFile(const std::u16string& path) {
    // RenderFile builds the whole chain from the path, and Run starts it.
    HRESULT hr = graph->RenderFile(path.c_str(), nullptr);
    if (FAILED(hr)) return hr;
    return control->Run();
  }
};

class DShowPlayback : public MediaFixture {};

// Notifications reach a real window through the message queue.
class DShowNotify : public MediaFixture {
 protected:
  void SetUp() override {
    // The base SetUp runs first so the sink variable is set before any graph is made.
    MediaFixture::SetUp();
    hwnd_ = CreateWindowExW(0, TestWindowClass(u"MusicTestClass", PlainProc), u"music", WS_POPUP, 0,
                            0, 64, 64, nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(hwnd_);
  }
  void TearDown() override {
    // Drains every queued message for any window so that a late notification cannot reach the next
    // test.
    DestroyWindow(hwnd_);
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    }
  }
  // Waits for the graph's notification through the message queue, as the saver's loop does.
  bool Notified() {
    MSG msg{};
    // Waits only for WM_APP posted to this window; wParam is 0, and lParam is the 0 given to
    // SetNotifyWindow.
    if (!WaitFor([&] { return PeekMessageW(&msg, hwnd_, WM_APP, WM_APP, PM_REMOVE) != 0; }))
      return false;
    EXPECT_EQ(msg.wParam, 0u);
    EXPECT_EQ(msg.lParam, 0);
    return true;
  }
  // No further notification is waiting and no further event is queued.
  void ExpectQuiet(Music& m) {
    MSG msg;
    // No second WM_APP is pending, and GetEvent returns E_ABORT at once; together with Notified
    // this shows exactly one notification and one event.
    EXPECT_FALSE(PeekMessageW(&msg, hwnd_, WM_APP, WM_APP, PM_REMOVE));
    LONG code = 0;
    LONG_PTR p1 = 0, p2 = 0;
    EXPECT_EQ(m.events->GetEvent(&code, &p1, &p2, 0), E_ABORT) << "event " << code;
  }
  HWND hwnd_ = nullptr;
};

TEST_F(DShowNotify, TheEndOfAFileIsOneCompletionEventAndOneNotification) {
  for (bool throughSource : {true, false}) {
    SCOPED_TRACE(throughSource ? "source filter" : "render file");
    Music m;
    ASSERT_TRUE(m.events);
    ASSERT_EQ(m.events->SetNotifyWindow(reinterpret_cast<OAHWND>(hwnd_), WM_APP, 0), S_OK);
    std::u16string path = WidePath("tone.ogg");
    ASSERT_EQ(throughSource ? m.PlayThroughSource(path) : m.PlayWholeFile(path), S_OK);
    ASSERT_TRUE(Notified());
    LONG code = 0;
    LONG_PTR p1 = 0, p2 = 0;
    // A timeout of 0 is enough because the notification means the event is already queued.
    ASSERT_EQ(m.events->GetEvent(&code, &p1, &p2, 0), S_OK);
    EXPECT_EQ(code, EC_COMPLETE);
    // Each event fetched must have its parameters freed.
    EXPECT_EQ(m.events->FreeEventParams(code, p1, p2), S_OK);
    EXPECT_EQ(m.control->Stop(), S_OK);
    ExpectQuiet(m);
  }
}

TEST_F(DShowNotify, AFileThatCannotBePlayedNeverCompletes) {
  // Typed as Ogg by its first bytes, then nothing but noise; a picture; a video without
  // sound.
  std::string noise = "OggS";
  std::uint32_t x = 1;
  // Bytes 16 and up of a multiply-add recurrence seeded with 1, so the noise is the same on every
  // run.
  for (int i = 0; i < 8000; ++i) noise.push_back(static_cast<char>((x = x * 214013 + 2531011) >> 16));
  Write("broken.ogg", noise);
  Encode("videotestsrc num-buffers=1 ! video/x-raw,width=32,height=32 ! pngenc", "picture.png");
  Encode("videotestsrc num-buffers=5 ! video/x-raw,width=32,height=32 ! theoraenc ! oggmux",
         "silent.ogg");
  for (const char* name : {"broken.ogg", "picture.png", "silent.ogg"}) {
    SCOPED_TRACE(name);
    Music m;
    m.events->SetNotifyWindow(reinterpret_cast<OAHWND>(hwnd_), WM_APP, 0);
    // The result is ignored because the failure may show up either in Run or later as an event.
    m.PlayThroughSource(WidePath(name));  // Run may already know of the failure
    ASSERT_TRUE(Notified());
    LONG code = 0;
    LONG_PTR p1 = 0, p2 = 0;
    ASSERT_EQ(m.events->GetEvent(&code, &p1, &p2, 0), S_OK);
    // A file that cannot be played ends with EC_ERRORABORT, not EC_COMPLETE.
    EXPECT_EQ(code, EC_ERRORABORT);
    // Trying again reports nothing new, and nothing ever completes.
    m.control->Run();
    // About 200 ms of pumping, after which ExpectQuiet shows that running again added no event and
    // no notification.
    for (int i = 0; i < 40; ++i) {
      DShowPumpEvents();
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    m.control->Stop();
    ExpectQuiet(m);
  }
}

TEST_F(DShowPlayback, DurationOfAOneSecondFileIsTenMillionUnits) {
  // Names beyond ASCII reach the file system as UTF-8.
  std::filesystem::copy_file(PathOf("tone.ogg"), PathOf("T\xc3\xb6ne \xe2\x99\xaa #1.ogg"));
  const std::u16string names[] = {u"tone.wav", u"tone.ogg", u"T\u00f6ne \u266a #1.ogg"};
  for (const std::u16string& name : names) {
    // Narrowing each UTF-16 unit garbles the non-ASCII name, but only in the trace.
    SCOPED_TRACE(std::string(name.begin(), name.end()));
    Music m;
    ASSERT_EQ(m.graph->RenderFile((Wide(dir_) + u"/" + name).c_str(), nullptr), S_OK);
    LONGLONG length = 0;
    // The duration is polled because it may not be known yet when RenderFile returns.
    ASSERT_TRUE(WaitFor([&] { return m.seeking->GetDuration(&length) == S_OK; }));
    // Units of 100 ns: one second is 10,000,000, and the tolerance of 10,000 is 1 ms.
    EXPECT_NEAR(static_cast<double>(length), 10'000'000.0, 10'000.0);
  }
}

TEST_F(DShowPlayback, RewoundFilesPlayAgain) {
  // Rewinding by seeking to 0 after the end, and by stopping.
  for (bool bySeek : {true, false}) {
    SCOPED_TRACE(bySeek ? "seek" : "stop");
    Music m;
    ASSERT_EQ(m.PlayWholeFile(WidePath("tone.ogg")), S_OK);
    // Waits for the first play-through to finish before rewinding.
    ASSERT_EQ(NextEvent(m.events.Get()), EC_COMPLETE);
    LONGLONG zero = 0;
    if (bySeek)
      ASSERT_EQ(m.seeking->SetPositions(&zero, AM_SEEKING_AbsolutePositioning, nullptr,
                                        AM_SEEKING_NoPositioning), S_OK);
    else
      ASSERT_EQ(m.control->Stop(), S_OK);
    ASSERT_EQ(m.control->Run(), S_OK);
    LONG code = 0;
    LONG_PTR p1 = 0, p2 = 0;
    // Blocks for up to 20 s until the second play-through completes.
    EXPECT_EQ(m.events->GetEvent(&code, &p1, &p2, 20000), S_OK);  // waits for it
    EXPECT_EQ(code, EC_COMPLETE);
    // Preset so the check shows GetState wrote Running; the graph stays Running after completion.
    OAFilterState state = -1;
    EXPECT_TRUE(SUCCEEDED(m.control->GetState(0, &state)));
    EXPECT_EQ(state, State_Running);
  }
}

TEST_F(DShowPlayback, ASeekAskedForBeforePrerollIsMadeOnceTheFileHasPrerolled) {
  Music m;
  ASSERT_EQ(m.graph->RenderFile(WidePath("tone.wav").c_str(), nullptr), S_OK);
  // Half a second, asked for before Run or preroll.
  LONGLONG half = 5'000'000;
  ASSERT_EQ(m.seeking->SetPositions(&half, AM_SEEKING_AbsolutePositioning, nullptr,
                                    AM_SEEKING_NoPositioning), S_OK);
  LONGLONG at = 0;
  OAFilterState state = -1;
  // Pumps the graph's events until the delayed seek shows up as a position above 0; the state
  // stays Stopped because Run was never called.
  EXPECT_TRUE(WaitFor([&] {
    DShowPumpEvents();
    return m.control->GetState(0, &state) == S_OK && m.seeking->GetCurrentPosition(&at) == S_OK &&
           at > 0;
  }));
  EXPECT_NEAR(static_cast<double>(at), 5'000'000.0, 10'000.0);
  EXPECT_EQ(state, State_Stopped);

  // Relative to where it stands now.
  LONGLONG step = 2'000'000;
  // 5,000,000 plus 2,000,000 gives 7,000,000; waiting for a value above 6,000,000 tells the new
  // position from the old.
  ASSERT_EQ(m.seeking->SetPositions(&step, AM_SEEKING_RelativePositioning, nullptr,
                                    AM_SEEKING_NoPositioning), S_OK);
  EXPECT_TRUE(WaitFor([&] {
    DShowPumpEvents();
    return m.control->GetState(0, &state) == S_OK && m.seeking->GetCurrentPosition(&at) == S_OK &&
           at > 6'000'000;
  }));
  EXPECT_NEAR(static_cast<double>(at), 7'000'000.0, 10'000.0);
}

struct WavSamples {
  // Stays -1 only when no data chunk is found.
  int peak = -1;  // -1: no data chunk
  std::size_t count = 0;
};

// Peak and number of the samples of a 16-bit PCM WAV file.
WavSamples ReadWav(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Skips the 12-byte RIFF header, then walks chunks made of a 4-byte id, a 4-byte little-endian
  // size read in host order, and the payload.
  std::size_t at = 12;
  while (at + 8 <= bytes.size()) {
    std::uint32_t size = 0;
    std::memcpy(&size, bytes.data() + at + 4, 4);
    if (bytes.compare(at, 4, "data") == 0) {
      // The data chunk is clipped to the end of the file, and an odd trailing byte is not counted
      // as a sample.
      std::size_t end = std::min<std::size_t>(bytes.size(), at + 8 + size);
      WavSamples out;
      out.peak = 0;
      for (std::size_t i = at + 8; i + 1 < end; i += 2, ++out.count) {
        std::int16_t s = 0;
        std::memcpy(&s, bytes.data() + i, 2);
        out.peak = std::max(out.peak, std::abs(static_cast<int>(s)));
      }
      return out;
    }
    // Payloads are padded to even length, so a chunk of size 16 moves on 24 bytes and one of size
    // 17 moves on 26.
    at += 8 + size + (size & 1);
  }
  return {};
}

// Sends the graph's sound into a 16-bit WAV file.
void SinkToWav(const std::string& out) {
  // The tests call this before making each Music, so its graph sends its sound to this WAV file.
  std::string sink = "audioconvert ! audio/x-raw,format=S16LE ! wavenc ! filesink location=" + out;
  setenv("SCENEWEAVER_AUDIO_SINK", sink.c_str(), 1);
}

TEST_F(DShowPlayback, DecodedMusicReachesTheSinkAtTheSetVolume) {
  // By GainOfVolume these give gains of 1, 0.1, 0.01 and 0, which the peaks are compared against.
  const LONG volumes[] = {0, -2000, -4000, -10000};
  int peaks[4] = {};
  for (int i = 0; i < 4; ++i) {
    std::string out = PathOf("out" + std::to_string(i) + ".wav");
    SinkToWav(out);
    {
      Music m;
      ASSERT_EQ(m.audio->put_Volume(volumes[i]), S_OK);
      ASSERT_EQ(m.PlayThroughSource(WidePath("tone.ogg")), S_OK);
      // Music is destroyed when the block closes, so the WAV file is complete before it is read.
      ASSERT_EQ(NextEvent(m.events.Get()), EC_COMPLETE);
    }  // released: the file is closed
    WavSamples got = ReadWav(out);
    // One second at 44100 Hz mono, within 1%.
    EXPECT_NEAR(static_cast<double>(got.count), 44100.0, 441.0);
    peaks[i] = got.peak;
  }
  // audiotestsrc's default amplitude is 0.8 of full scale.
  EXPECT_NEAR(peaks[0], 0.8 * 32767, 0.02 * 32767);
  // Tolerances are relative to the full-volume peak, plus one step for rounding.
  EXPECT_NEAR(peaks[1], 0.1 * peaks[0], 0.002 * peaks[0] + 1);
  EXPECT_NEAR(peaks[2], 0.01 * peaks[0], 0.0002 * peaks[0] + 1);
  EXPECT_EQ(peaks[3], 0);
}

TEST_F(DShowPlayback, PlayingEndsAtTheStopPosition) {
  std::string out = PathOf("stopped.wav");
  SinkToWav(out);
  {
    Music m;
    ASSERT_EQ(m.graph->RenderFile(WidePath("tone.wav").c_str(), nullptr), S_OK);
    // Plays from 0.25 s to 0.75 s: half a second, or 22050 samples.
    LONGLONG start = 2'500'000, stop = 7'500'000;
    ASSERT_EQ(m.seeking->SetPositions(&start, AM_SEEKING_AbsolutePositioning, &stop,
                                      AM_SEEKING_AbsolutePositioning), S_OK);
    ASSERT_EQ(m.control->Run(), S_OK);
    // Waiting in GetEvent still lets the seek that waited for the preroll happen.
    LONG code = 0;
    LONG_PTR p1 = 0, p2 = 0;
    // Waits up to 20 s for completion at the stop position.
    ASSERT_EQ(m.events->GetEvent(&code, &p1, &p2, 20000), S_OK);
    EXPECT_EQ(code, EC_COMPLETE);
  }
  // Read only after Music was destroyed at the end of the block, once the WAV file is finished.
  EXPECT_NEAR(static_cast<double>(ReadWav(out).count), 22050.0, 441.0);
}

}  // namespace
