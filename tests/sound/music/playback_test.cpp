// The music player on the real graph (with a silent sink): files play to their end, the
// end reaches the window as message 0x8000 through the message queue, and steps the
// playlist the way the host's window procedure does.
#include <gst/gst.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include "fake_graph.h"
#include "platform/win32/message.h"
#include "platform/win32/text.h"
#include "platform/win32/window.h"
#include "platform/win32/winuser.h"
#include "sound/ExtractAudioToTemp.h"
#include "sound/MusicPlayer.h"
#include "sound/MusicPlaylist.h"
#include "tests/support/gst_encode.h"
#include "tests/support/message_pump.h"
#include "tests/support/window_class.h"

namespace fs = std::filesystem;

namespace {

MusicPlaylist* g_playlist = nullptr;
std::vector<int> g_events;

LRESULT MusicWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_MUSIC_EVENT) {
    int code = GetMusicEvent();
    g_events.push_back(code);
    if (g_playlist) g_playlist->OnMediaEvent(code);
    return 0;
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

SharedRef<DS_AudioFile> Item(const std::u16string& path, std::string bytes = {}) {
  auto* item = new DS_AudioFile;
  item->data.name = path;
  item->data.data.assign(bytes.begin(), bytes.end());
  return SharedRef<DS_AudioFile>(item);
}

class MusicPlayback : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    gst_init(nullptr, nullptr);
    char pattern[] = "/tmp/sw-playback-XXXXXX";
    ASSERT_TRUE(mkdtemp(pattern));
    dir_ = pattern;
    // A third of a second of tone.
    sw_test::GstEncode(sw_test::ToneSource(3) + " ! audioconvert ! vorbisenc ! oggmux",
                       (dir_ / "tone.ogg").string());
  }
  static void TearDownTestSuite() { fs::remove_all(dir_); }

  void SetUp() override {
    // The sink keeps time, so each end comes a third of a second after the last and the
    // loop below sees every one before the next.
    setenv("SCENEWEAVER_AUDIO_SINK", "fakesink sync=true", 1);
    setenv("XDG_RUNTIME_DIR", dir_.c_str(), 1);
    hwnd_ = CreateWindowExW(0, TestWindowClass(u"MusicPlayerTestClass", MusicWindowProc), u"music",
                            WS_POPUP, 0, 0, 64, 64, nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(hwnd_);
    ASSERT_TRUE(InitMusicPlayer(hwnd_));
    g_events.clear();
  }
  void TearDown() override {
    StopMusic();
    ReleaseMusicPlayer();
    g_playlist = nullptr;
    DestroyWindow(hwnd_);
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    }
  }

  static std::string Bytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  static int Count(int code) { return static_cast<int>(std::count(g_events.begin(), g_events.end(), code)); }

  static inline fs::path dir_;
  HWND hwnd_ = nullptr;
};

TEST_F(MusicPlayback, FilesPlayToTheirEndAndStepThePlaylist) {
  // An embedded piece (extracted first) and a file named by its stored path.
  const fs::path stored = dir_ / "stored.ogg";
  fs::copy_file(dir_ / "tone.ogg", stored, fs::copy_options::overwrite_existing);
  AudioFileList list = {Item(u"C:\\Music\\tone.ogg", Bytes(dir_ / "tone.ogg")),
                        Item(Utf8ToUtf16(stored.string()))};
  ExtractAudioToTemp(list);
  ASSERT_TRUE(list[0]->data.data.empty());

  MusicPlaylist playlist;
  g_playlist = &playlist;
  playlist.Start(&list);
  EXPECT_EQ(playlist.position(), 1u);
  ASSERT_TRUE(sw_test::PumpMessagesUntil([] { return Count(EC_COMPLETE) == 1; }));
  EXPECT_EQ(playlist.position(), 2u);
  ASSERT_TRUE(sw_test::PumpMessagesUntil([] { return Count(EC_COMPLETE) == 2; }));
  EXPECT_EQ(playlist.position(), 1u);  // wrapped to the first file, which plays again
  ASSERT_TRUE(sw_test::PumpMessagesUntil([] { return Count(EC_COMPLETE) == 3; }));
  EXPECT_EQ(playlist.position(), 2u);
  EXPECT_EQ(Count(-1), 0);  // every message found its event
}

TEST_F(MusicPlayback, ALoneFileIsRestartedWhenItEnds) {
  AudioFileList list = {Item(Utf8ToUtf16((dir_ / "tone.ogg").string()))};
  MusicPlaylist playlist;
  g_playlist = &playlist;
  playlist.Start(&list);
  ASSERT_TRUE(sw_test::PumpMessagesUntil([] { return Count(EC_COMPLETE) == 2; }));
  EXPECT_EQ(playlist.position(), 1u);
}

TEST_F(MusicPlayback, AFileThatCannotBePlayedStaysCurrent) {
  std::string noise = "OggS";
  std::uint32_t x = 1;
  for (int i = 0; i < 8000; ++i) noise.push_back(static_cast<char>((x = x * 214013 + 2531011) >> 16));
  std::ofstream(dir_ / "broken.ogg", std::ios::binary) << noise;
  AudioFileList list = {Item(Utf8ToUtf16((dir_ / "broken.ogg").string())),
                        Item(Utf8ToUtf16((dir_ / "tone.ogg").string()))};
  MusicPlaylist playlist;
  g_playlist = &playlist;
  playlist.Start(&list);
  ASSERT_TRUE(sw_test::PumpMessagesUntil([] { return Count(EC_ERRORABORT) == 1; }));
  // Longer than the next file would have played: nothing steps the playlist on.
  int rounds = 0;
  sw_test::PumpMessagesUntil([&] { return ++rounds == 60; });
  EXPECT_EQ(playlist.position(), 1u);
  EXPECT_EQ(Count(EC_COMPLETE), 0);
}

TEST_F(MusicPlayback, StartingAgainReleasesThePreviousGraph) {
  FakeGraph previous;
  ReleaseMusicPlayer();
  previous.Install();
  ASSERT_TRUE(InitMusicPlayer(hwnd_));
  EXPECT_EQ(previous.refs, 1u);
  EXPECT_NE(MusicGraph.builder, static_cast<IGraphBuilder*>(&previous));
}

}  // namespace
