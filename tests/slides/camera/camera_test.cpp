/*
 * Tests the slide camera, which drifts a zoomed picture between randomly drawn points, against a
 * reset random generator and a screen-view mapping owned by each test, then tests its record and
 * its copying. The fixture resets the generator and installs its own mapping before each test and
 * removes it afterwards, so Animate writes its pan and zoom into mapping_, and ExpectView rebuilds
 * the same matrix through SetZoom to compare against it. Run sets enabled and state to raw 1, the
 * pair every moving test needs. The tests then either set a move's fields by hand or let Animate
 * pick one, and a final ms_rand call shows how many values the camera drew.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "document/DS_IOF_R.h"
#include "document/DS_IOF_W.h"
#include "document/DocumentError.h"
#include "document/MediaControl.h"
#include "document/ResourceBuffer.h"
#include "platform/win32/crt.h"
#include "render/ScreenViewMapping.h"
#include "slides/DSM_Camera.h"
#include "tests/support/change_counter.h"

namespace {

// Each test draws its camera's picture onto a mapping of its own.
class Camera : public ::testing::Test {
 protected:
  void SetUp() override {
    // Each test of this fixture sees the generator from its first value, 41, which the expected
    // move values and the closing ms_rand checks rely on.
    ResetRandForTesting();
    mapping_.pictureWidth = 800;
    mapping_.pictureHeight = 600;
    // The mapping has to be installed before any Animate call for the camera's output to land in
    // mapping_; TearDown clears it again.
    UseScreenViewMapping(&mapping_);
  }
  void TearDown() override { UseScreenViewMapping(nullptr); }

  // The camera's last zoom and pan are what the mapping holds.
  void ExpectView(float z, float panX, float panY) {
    // The expected matrix comes from the same picture size through SetZoom, so the loop compares
    // all 16 entries of panZoom, row i / 4 and column i % 4, each within 1e-3.
    ScreenViewMapping expected;
    expected.pictureWidth = mapping_.pictureWidth;
    expected.pictureHeight = mapping_.pictureHeight;
    expected.SetZoom(z, panX, panY);
    for (int i = 0; i < 16; ++i)
      EXPECT_NEAR(mapping_.panZoom.m[i / 4][i % 4], expected.panZoom.m[i / 4][i % 4], 1e-3f) << i;
  }

  // Both flags must be 1 for the camera to move: the idle test shows that either flag alone leaves
  // the view at zoom 1 with no pan.
  static void Run(DSM_Camera& camera) {
    camera.enabled.SetRaw(1);
    camera.state.SetRaw(1);
  }

  ScreenViewMapping mapping_;
  DSM_Camera camera_;
};

// The generator's first values: 41, 18467, 6334, 26500, 19169, 15724, 11478, 29358, 26962.
TEST_F(Camera, FirstMovesFollowTheKnownRandomSequence) {
  Run(camera_);
  // At time 0 the first Animate picks a move at once; the view stays centred because the move
  // fraction at its start is 0, zoomed by the default 1.2.
  camera_.Animate(0);
  // 41 is odd: a move from the centre.
  EXPECT_EQ(camera_.startTime, 0.0f);
  // Coordinates map a draw in 0..32767 onto -1..1, and a length adds 5 to a draw mapped onto 0..2,
  // so a move lasts between 5 and 7 seconds.
  EXPECT_FLOAT_EQ(camera_.toX, 0.12717063f);    // 2 x 18467 / 32767 - 1
  EXPECT_FLOAT_EQ(camera_.toY, -0.61339152f);   // 2 x 6334 / 32767 - 1
  EXPECT_FLOAT_EQ(camera_.endTime, 6.6174810f);  // 2 x 26500 / 32767 + 5
  EXPECT_EQ(camera_.fromX, 0.0f);
  EXPECT_EQ(camera_.fromY, 0.0f);
  ExpectView(1.2f, 0, 0);

  // Frames of 0.1 s until the camera picks again.
  float t = 0;
  // Steps the clock in 0.1 s frames until startTime changes, stopping at 60 s so that a camera
  // that never picks again cannot loop forever; the new move must start within one frame of the
  // old end.
  const auto nextPick = [&] {
    const float start = camera_.startTime, end = camera_.endTime;
    while (camera_.startTime == start && t < 60) camera_.Animate(t += 0.1f);
    // The first frame whose clock reaches the end of the move starts the next one.
    EXPECT_GE(camera_.startTime, end);
    EXPECT_LT(camera_.startTime, end + 0.1001f);
  };
  nextPick();
  // 19169 is odd: the second move starts where the first ended.
  const float second = camera_.speed.position();
  EXPECT_EQ(camera_.startTime, second);
  EXPECT_FLOAT_EQ(camera_.fromX, 0.12717063f);
  EXPECT_FLOAT_EQ(camera_.fromY, -0.61339152f);
  EXPECT_FLOAT_EQ(camera_.toX, -0.040253914f);  // 2 x 15724 / 32767 - 1
  EXPECT_FLOAT_EQ(camera_.toY, -0.29941710f);   // 2 x 11478 / 32767 - 1
  EXPECT_FLOAT_EQ(camera_.endTime, 6.7919248f + second);  // 2 x 29358 / 32767 + 5

  nextPick();
  // 26962 is even: a half-second pause at the point reached, holding the picture there.
  const float third = camera_.speed.position();
  EXPECT_EQ(camera_.startTime, third);
  EXPECT_FLOAT_EQ(camera_.endTime, third + 0.5f);
  EXPECT_EQ(camera_.fromX, camera_.toX);
  EXPECT_EQ(camera_.fromY, camera_.toY);
  ExpectView(1.2f, camera_.toX, camera_.toY);
  // A next draw of 24464 shows the pause used one value only, the even 26962, and drew no
  // coordinates.
  EXPECT_EQ(ms_rand(), 24464);
}

// From 2 to 6 s the fraction is (1 - cos(pi x (now - 2) / 4)) / 2: at 3 that is (1 - 0.7071) / 2 =
// 0.1464, at 4 it is 0.5. Each pan axis is from + (to - from) x f, giving -1 + 2f and 0.5 - f.
TEST_F(Camera, EasesWithHalfACosineBetweenTheEnds) {
  Run(camera_);
  camera_.startTime = 2;
  camera_.endTime = 6;
  camera_.fromX = -1, camera_.toX = 1;
  camera_.fromY = 0.5f, camera_.toY = -0.5f;
  const struct {
    float now, f;
  } cases[] = {{2, 0}, {3, 0.14644661f}, {4, 0.5f}, {5, 0.85355339f}, {5.999f, 1}};
  for (const auto& c : cases) {
    // The clock is put at now with last time 100, and Animate(100) then advances nothing, so the
    // fraction and the view are taken exactly at now.
    camera_.speed.SetClock(0, c.now, 100);
    camera_.Animate(100);  // no time passes
    EXPECT_NEAR(camera_.MoveFraction(c.now), c.f, 1e-5f) << c.now;
    ExpectView(1.2f, -1 + 2 * c.f, 0.5f - c.f);
  }
  EXPECT_EQ(ms_rand(), 41);  // no move ended, nothing drawn
}

// A move that ends where it starts (only a copied or hand-set one can) shows its target
// instead of a picture shifted by a NaN.
TEST_F(Camera, AMoveWithoutLengthShowsItsTarget) {
  Run(camera_);
  camera_.startTime = camera_.endTime = 5;
  camera_.fromX = 0, camera_.toX = 0.5f, camera_.fromY = 0, camera_.toY = -0.5f;
  // The clock at 3 is before the move's start at 5, yet the expected view is the target itself,
  // and the 41 shows no new move was picked.
  camera_.speed.SetClock(0, 3, 100);
  camera_.Animate(100);
  ExpectView(1.2f, 0.5f, -0.5f);
  EXPECT_EQ(ms_rand(), 41);
}

TEST_F(Camera, DisabledOrIdleHoldsThePictureStillWithoutDrawing) {
  // The target and zoom 200 are set so that any applied movement or zoom would show; a view of
  // zoom 1 with no pan proves neither was applied.
  camera_.toX = 0.5f;
  camera_.zoom.Set(200);
  for (int enabled : {0, 1}) {
    camera_.enabled.SetRaw(enabled);  // enabled but not started, or started but disabled
    camera_.state.SetRaw(1 - enabled);
    for (float t : {0.0f, 0.1f, 7.0f}) {
      camera_.Animate(t);
      ExpectView(1, 0, 0);
    }
  }
  EXPECT_EQ(ms_rand(), 41);
}

// Each case lets the first frame at time 1 take its capped jump, then measures one more frame: the
// advance is min(gap, 0.2) times raw / 50, so raw 100 with a 5 s gap gives 0.2 x 2 = 0.4, and raw
// 0 gives 0.
TEST_F(Camera, TheClockAdvancesBySpeedAndAtMostAFifthOfASecondPerFrame) {
  const struct {
    unsigned raw;
    float gap, advance;
  } cases[] = {{50, 0.1f, 0.1f}, {50, 5, 0.2f}, {100, 0.1f, 0.2f}, {100, 5, 0.4f}, {0, 5, 0}};
  for (const auto& c : cases) {
    DSM_Camera camera;
    Run(camera);
    camera.speed.Set(c.raw);
    camera.Animate(1);  // the first frame jumps at most 0.2 s from time 0
    const float before = camera.speed.position();
    camera.Animate(1 + c.gap);
    EXPECT_NEAR(camera.speed.position() - before, c.advance, 1e-6f) << c.raw << " " << c.gap;
  }
}

TEST_F(Camera, StandingClockStaysAtTheStartOfTheFirstMove) {
  Run(camera_);
  // A speed of 0 keeps the clock at 0, so the first move's fraction stays 0 and the view stays
  // centred.
  camera_.speed.Set(0);
  for (float t : {0.0f, 1.0f, 30.0f}) {
    camera_.Animate(t);
    ExpectView(1.2f, 0, 0);
  }
  EXPECT_EQ(ms_rand(), 19169);  // only the first pick drew (four values)
}

TEST_F(Camera, ZoomOneShowsNoPan) {
  Run(camera_);
  // Raw 100 is a zoom of 1; the matrix must then be the identity, ones only where i % 5 == 0 on
  // the 4 x 4 diagonal, even though a move from -1 to 1 is in progress.
  camera_.zoom.Set(100);
  camera_.startTime = 0, camera_.endTime = 2;
  camera_.fromX = -1, camera_.toX = 1, camera_.fromY = 1, camera_.toY = -1;
  camera_.Animate(0.15f);
  ExpectView(1, 0, 0);
  for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(mapping_.panZoom.m[i / 4][i % 4], i % 5 == 0 ? 1 : 0);
}

template <class P>
using Counter = ChangeCounter<P>;

// Serialises a camera with DS_IOF_W; the tests use the bytes both as expected records and as
// reader input.
std::vector<std::uint8_t> RecordOf(const DSM_Camera& camera) {
  DS_IOF_W w;
  camera.Write(w);
  return w.bytes();
}

// A default camera's record ends with 120 and 50, the default zoom 1.2 and speed 1 in raw units;
// its last three values are the body that ReadFields takes.
TEST(CameraRecord, WritesTheSceneCameraAndReadsItBack) {
  DSM_Camera scene;
  DS_IOF_W expected;
  expected.WriteString(u"DSM_Camera");
  expected.WriteInt(1);
  expected.WriteULong(0);
  expected.WriteUInt(120);
  expected.WriteUInt(50);
  EXPECT_EQ(RecordOf(scene), expected.bytes());

  DSM_Camera custom;
  custom.enabled.SetRaw(1);
  custom.zoom.Set(150);
  custom.speed.Set(100);
  std::vector<std::uint8_t> bytes = RecordOf(custom);
  ResourceBuffer buffer(bytes.data(), bytes.size());
  DS_IOF_R<ResourceBuffer> in(&buffer);
  // ReadNew must consume exactly the record, and writing the result must reproduce the same bytes.
  auto read = DSM_Camera::ReadNew(in);
  EXPECT_EQ(buffer.Remaining(), 0u);
  EXPECT_EQ(read->enabled.Get(), 1);
  EXPECT_FLOAT_EQ(read->zoom.scaled(), 1.5f);
  EXPECT_FLOAT_EQ(read->speed.scaled(), 2.0f);
  EXPECT_EQ(RecordOf(*read), bytes);
}

TEST(CameraRecord, ReadingAnnouncesOnlyChangedZoomAndSpeed) {
  DSM_Camera source;
  source.enabled.SetRaw(1);
  source.speed.Set(75);
  std::vector<std::uint8_t> bytes = RecordOf(source);
  bytes.erase(bytes.begin(), bytes.end() - 12);  // the body: three 4-byte values

  DSM_Camera camera;
  Counter<MediaParamT<int>> enabled(&camera.enabled);
  Counter<MediaParamT<unsigned>> zoom(&camera.zoom);
  Counter<MediaParamT<unsigned>> speed(&camera.speed);
  ResourceBuffer buffer(bytes.data(), bytes.size());
  DS_IOF_R<ResourceBuffer> in(&buffer);
  // enabled goes from its default to 1 without an announcement, zoom reads the unchanged 120 and
  // stays silent, and only speed, now 75, announces once.
  EXPECT_TRUE(camera.ReadFields(in));
  EXPECT_EQ(camera.enabled.Get(), 1);
  EXPECT_EQ(enabled.calls, 0);
  EXPECT_EQ(zoom.calls, 0);
  EXPECT_EQ(speed.calls, 1);
  EXPECT_FLOAT_EQ(camera.speed.scaled(), 1.5f);
}

TEST(CameraRecord, ATruncatedRecordRaises) {
  const std::vector<std::uint8_t> bytes = RecordOf(DSM_Camera());
  // Every shorter prefix, including the empty one, must raise DocumentError rather than return a
  // partial camera.
  for (std::size_t cut = 0; cut < bytes.size(); ++cut) {
    std::vector<std::uint8_t> part(bytes.begin(), bytes.begin() + cut);
    ResourceBuffer buffer(part.data(), part.size());
    DS_IOF_R<ResourceBuffer> in(&buffer);
    EXPECT_THROW(DSM_Camera::ReadNew(in), DocumentError) << cut;
  }
}

TEST(CameraCopy, TakesSettingsClockAndMoveAndAnnouncesTheSettings) {
  DSM_Camera source;
  source.enabled.SetRaw(1);
  source.zoom.Set(130);
  source.speed.Set(60);
  source.speed.SetClock(0.01f, 12.5f, 40);
  source.state.SetRaw(1);
  source.fromX = 0.1f, source.toX = 0.2f, source.fromY = 0.3f, source.toY = 0.4f;
  source.startTime = 10, source.endTime = 16;

  DSM_Camera camera;
  Counter<MediaParamT<int>> enabled(&camera.enabled);
  Counter<MediaParamT<unsigned>> zoom(&camera.zoom);
  Counter<MediaParamT<unsigned>> speed(&camera.speed);
  // The copy announces each of the three settings once, and also takes the state, the clock
  // (position 12.5, last time 40) and the move fields, so it resumes the source's move at the same
  // point.
  camera.CopyFrom(source);
  EXPECT_EQ(enabled.calls, 1);
  EXPECT_EQ(zoom.calls, 1);
  EXPECT_EQ(speed.calls, 1);
  EXPECT_EQ(camera.state.Get(), 1);
  EXPECT_FLOAT_EQ(camera.zoom.scaled(), 1.3f);
  EXPECT_FLOAT_EQ(camera.speed.scaled(), 1.2f);
  EXPECT_EQ(camera.speed.position(), 12.5f);
  EXPECT_EQ(camera.speed.lastTime(), 40.0f);
  EXPECT_EQ(camera.fromX, 0.1f);
  EXPECT_EQ(camera.toY, 0.4f);
  EXPECT_EQ(camera.startTime, 10.0f);
  EXPECT_EQ(camera.endTime, 16.0f);
}

}  // namespace
