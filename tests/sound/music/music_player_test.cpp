/*
 * Tests the music player and playlist against FakeGraph by comparing the graph's call log with the
 * exact sequence each operation must issue. Each MusicPlayerTest installs the fake into MusicGraph
 * and resets TheSoundSettings, and on teardown releases the player and checks the fake's reference
 * count is back to one. The volume mapping and a player with no graph are tested without the
 * fixture.
 */
#include <gtest/gtest.h>

#include <memory>

#include "fake_graph.h"
#include "sound/DS_AudioFile.h"
#include "sound/MusicPlayer.h"
#include "sound/MusicPlaylist.h"
#include "sound/SoundSettings.h"

namespace {

using Log = std::vector<std::string>;

SharedRef<DS_AudioFile> Item(const std::u16string& path) {
  auto* item = new DS_AudioFile;
  item->data.name = path;
  return SharedRef<DS_AudioFile>(item);
}

class MusicPlayerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    graph_.Install();
    TheSoundSettings = SoundSettings{};
  }
  void TearDown() override {
    ReleaseMusicPlayer();
    EXPECT_EQ(graph_.refs, 1u);  // every interface was released once
  }
  // The files started so far, in order ("render" through the source, "renderfile" else).
  std::vector<std::string> Played() const {
    // rfind at 0 is a prefix test, so both "render" and "renderfile" entries count as started
    // files.
    std::vector<std::string> out;
    for (const std::string& s : graph_.log)
      if (s.rfind("render", 0) == 0) out.push_back(s);
    return out;
  }
  FakeGraph graph_;
};

// The expected values are 40 hundredths of a decibel per point below 100, so 37 gives (37 − 100) ×
// 40 = −2520. Volumes out of range clamp to 0 and −4000, and muting gives −10000 whatever the
// volume.
TEST(MusicVolume, MapsSettingsToHundredthsOfADecibel) {
  struct Case {
    int volume;
    bool mute;
    LONG expected;
  } cases[] = {{100, false, 0},      {50, false, -2000},    {37, false, -2520}, {0, false, -4000},
               {40, false, -2400},   {1, false, -3960},     {100, true, -10000}, {0, true, -10000},
               {250, false, 0},      {-300, false, -4000}};
  for (const Case& c : cases)
    EXPECT_EQ(MusicVolumeFor(c.volume, c.mute), c.expected) << c.volume << (c.mute ? " muted" : "");
}

TEST_F(MusicPlayerTest, VolumeUsesTheProcessWideSetting) {
  TheSoundSettings.SoundVolume = 37;
  SetMusicVolume(false);
  SetMusicVolume(true);
  EXPECT_EQ(graph_.log, (Log{"volume -2520", "volume -10000"}));
}

// Each play adds a source for the file, stops, removes and re-adds every filter, renders only the
// new source's pin, rewinds and runs. The second play therefore removes and re-adds two filters,
// because the old source stays in the graph.
TEST_F(MusicPlayerTest, PlayingReconnectsEveryFilterRewindsAndRuns) {
  PlayMusicFile(*Item(u"/m/a.ogg"));
  PlayMusicFile(*Item(u"/m/b.ogg"));
  EXPECT_EQ(graph_.log, (Log{"add /m/a.ogg", "stop", "remove", "readd", "render /m/a.ogg", "seek0", "run",
                             "add /m/b.ogg", "stop", "remove", "readd", "remove", "readd",
                             "render /m/b.ogg", "seek0", "run"}));
  EXPECT_EQ(graph_.filters.size(), 2u);  // the first file's source stays, unconnected
}

// When no source can be added for the path, the whole file goes through RenderFile, followed by a
// duration query and no rewind before running.
TEST_F(MusicPlayerTest, AFileTheSourcePathCannotTakeIsRenderedWhole) {
  graph_.missing.insert(u"C:\\music\\gone.ogg");
  PlayMusicFile(*Item(u"C:\\music\\gone.ogg"));
  EXPECT_EQ(graph_.log, (Log{"stop", "renderfile C:\\music\\gone.ogg", "duration", "run"}));
}

TEST_F(MusicPlayerTest, RestartRewindsAndRuns) {
  RestartMusic();
  EXPECT_EQ(graph_.log, (Log{"seek0", "run"}));
}

// Each call takes one event without waiting and frees its parameters. An empty queue gives -1 and
// frees nothing, so freed ends at 2.
TEST_F(MusicPlayerTest, EventsAreTakenOneAtATimeWithoutWaiting) {
  graph_.events = {EC_ERRORABORT, EC_COMPLETE};
  EXPECT_EQ(GetMusicEvent(), EC_ERRORABORT);
  EXPECT_EQ(GetMusicEvent(), EC_COMPLETE);
  EXPECT_EQ(GetMusicEvent(), -1);
  EXPECT_EQ(graph_.freed, 2);
  EXPECT_EQ(graph_.log, Log{});  // never "waited"
}

// The settings callback runs at each file start. Start plays file 1 and each of the four
// completions steps on, wrapping after 3, so there are five starts and five reads; the 1-based
// position ends at 2.
TEST_F(MusicPlayerTest, PlaylistPlaysInOrderAndWraps) {
  AudioFileList list = {Item(u"/m/1.ogg"), Item(u"/m/2.ogg"), Item(u"/m/3.ogg")};
  int settingsRead = 0;
  MusicPlaylist playlist([&] {
    ++settingsRead;
    TheSoundSettings.SoundVolume = 50;
  });
  playlist.Start(&list);
  for (int i = 0; i < 4; ++i) playlist.OnMediaEvent(EC_COMPLETE);
  EXPECT_EQ(Played(), (Log{"render /m/1.ogg", "render /m/2.ogg", "render /m/3.ogg", "render /m/1.ogg",
                           "render /m/2.ogg"}));
  EXPECT_EQ(settingsRead, 5);
  EXPECT_EQ(graph_.log.back(), "volume -2000");  // the settings are read before the volume is set
  EXPECT_EQ(playlist.position(), 2u);
}

// Only EC_COMPLETE advances the playlist. An abort, -1 (no event) and other codes leave file 1
// current.
TEST_F(MusicPlayerTest, OnlyTheEndOfAFileStepsThePlaylist) {
  AudioFileList list = {Item(u"/m/1.ogg"), Item(u"/m/2.ogg")};
  MusicPlaylist playlist;
  playlist.Start(&list);
  for (int code : {EC_ERRORABORT, -1, 0, 2, 0x0E}) playlist.OnMediaEvent(code);
  EXPECT_EQ(playlist.position(), 1u);
  EXPECT_EQ(Played(), Log{"render /m/1.ogg"});
  playlist.OnMediaEvent(EC_COMPLETE);
  EXPECT_EQ(playlist.position(), 2u);
}

// With a single file, each end rewinds and runs again without rendering anew. The muted setting
// gives −10000, and an empty list issues no graph calls at all.
TEST_F(MusicPlayerTest, ALoneFileRestartsAndAnEmptyListIsSilent) {
  AudioFileList one = {Item(u"/m/only.ogg")};
  TheSoundSettings.MuteSound = 1;
  MusicPlaylist playlist;
  playlist.Start(&one);
  EXPECT_EQ(graph_.log.back(), "volume -10000");
  graph_.log.clear();
  playlist.OnMediaEvent(EC_COMPLETE);
  playlist.OnMediaEvent(EC_COMPLETE);
  EXPECT_EQ(graph_.log, (Log{"seek0", "run", "seek0", "run"}));

  AudioFileList none;
  graph_.log.clear();
  playlist.Start(&none);
  playlist.OnMediaEvent(EC_COMPLETE);
  EXPECT_EQ(graph_.log, Log{});
}

// With MusicGraph released, every entry point returns without touching a graph: the boolean ones
// report false and the event poll gives -1.
TEST(MusicPlayerWithoutGraph, EveryOperationDoesNothing) {
  ReleaseMusicPlayer();
  AudioFileList list = {Item(u"/m/1.ogg")};
  MusicPlaylist playlist;
  playlist.Start(&list);
  playlist.OnMediaEvent(EC_COMPLETE);
  RestartMusic();
  SetMusicVolume(true);
  StopMusic();
  EXPECT_FALSE(RenderAndRunMusicFile(u"/m/1.ogg"));
  EXPECT_FALSE(RenderSourceFilter(nullptr));
  EXPECT_EQ(GetMusicEvent(), -1);
}

}  // namespace
