// Pictures prepared ahead on worker threads give the very textures (and failures) that
// making them in place gives, whatever order they are taken in and however few workers
// run (also when memory runs out while they start); pictures never taken are dropped
// without waiting for them.
#include <cstring>
#include <optional>
#include <vector>

#include "document/PicturePrefetch.h"
#include "render/ResourceTextures.h"
#include "resman_fixture.h"
#include "tests/support/failing_allocations.h"
#include "tests/support/failing_band_allocations.h"

namespace {

using namespace restest;

// Every byte of every level, with the level sizes and format.
std::vector<std::uint8_t> Contents(IDirect3DTexture9* t) {
  std::vector<std::uint8_t> out;
  for (DWORD i = 0; i < t->GetLevelCount(); ++i) {
    D3DSURFACE_DESC d{};
    t->GetLevelDesc(i, &d);
    for (UINT v : {d.Width, d.Height, static_cast<UINT>(d.Format)})
      for (int s = 0; s < 32; s += 8) out.push_back(std::uint8_t(v >> s));
    D3DLOCKED_RECT lr{};
    if (FAILED(t->LockRect(i, &lr, nullptr, D3DLOCK_READONLY))) return {};
    for (UINT y = 0; y < d.Height; ++y) {
      const auto* row = static_cast<const std::uint8_t*>(lr.pBits) + y * lr.Pitch;
      out.insert(out.end(), row, row + d.Width * 4);
    }
    t->UnlockRect(i);
  }
  return out;
}

class Prefetch : public ResourceDeviceTest {
 protected:
  Prefetch() {
    // Sizes that are scaled up to powers of two, one that is one already, and data that
    // is no picture.
    pictures_.push_back(Tga(30, 17, [](int x, int y) { return 0xFF000000u | (x * 8) << 16 | (y * 15) << 8; }));
    pictures_.push_back(Solid(16, 8, 0x80FF8000));
    pictures_.push_back(Tga(5, 40, [](int x, int y) { return (x + y) % 2 ? 0xFFFFFFFFu : 0x00000000u; }));
    pictures_.push_back(Bytes{0, 0, 2, 0, 'n', 'o', 't'});
    pictures_.push_back(Tga(64, 3, [](int x, int) { return 0xFF0000FFu | (x * 4) << 8; }));
  }
  std::vector<PicturePrefetch::Picture> List() const {
    std::vector<PicturePrefetch::Picture> list;
    for (const Bytes& b : pictures_) list.push_back({b.data(), static_cast<std::uint32_t>(b.size())});
    return list;
  }
  // Takes picture i from the prefetch and checks it against the one made in place.
  void TakeAndCompare(PicturePrefetch& prefetch, std::size_t i) {
    SCOPED_TRACE(i);
    const Bytes& b = pictures_[i];
    const UINT size = static_cast<UINT>(b.size());
    HRESULT result = E_FAIL;
    sw::d3dx::PreparedPicture picture;
    ASSERT_TRUE(prefetch.Take(b.data(), size, &result, &picture));
    IDirect3DTexture9* direct = nullptr;
    D3DXIMAGE_INFO directInfo{};
    const HRESULT directResult = LoadTextureFromMemory(&directInfo, size, b.data(), &direct);
    if (FAILED(directResult)) {
      EXPECT_EQ(result, directResult);
      return;
    }
    ASSERT_EQ(result, S_OK);
    IDirect3DTexture9* made = nullptr;
    D3DXIMAGE_INFO info{};
    ASSERT_EQ(LoadPreparedTexture(&info, picture, &made), S_OK);
    EXPECT_EQ(info.Width, directInfo.Width);
    EXPECT_EQ(info.Height, directInfo.Height);
    EXPECT_EQ(info.ImageFileFormat, directInfo.ImageFileFormat);
    const auto want = Contents(direct);
    EXPECT_FALSE(want.empty());
    EXPECT_EQ(Contents(made), want);
    made->Release();
    direct->Release();
  }
  std::vector<Bytes> pictures_;
};

TEST_F(Prefetch, PreparedAheadGivesTheTexturesMadeInPlace) {
  for (std::size_t ahead : {1u, 2u, 8u}) {
    SCOPED_TRACE(ahead);
    PicturePrefetch prefetch(List(), ahead);
    for (std::size_t i = 0; i < pictures_.size(); ++i) TakeAndCompare(prefetch, i);
  }
}

TEST_F(Prefetch, AnyOrderOnceEachAndOnlyItsOwnPictures) {
  PicturePrefetch prefetch(List(), 1);
  // Backwards with one worker: the ones no worker has reached are prepared on taking.
  for (std::size_t i = pictures_.size(); i-- > 0;) TakeAndCompare(prefetch, i);
  HRESULT result = S_OK;
  sw::d3dx::PreparedPicture picture;
  EXPECT_FALSE(prefetch.Take(pictures_[0].data(), static_cast<std::uint32_t>(pictures_[0].size()), &result, &picture));
  const Bytes other = Solid(2, 2, 0xFF00FF00);
  EXPECT_FALSE(prefetch.Take(other.data(), static_cast<std::uint32_t>(other.size()), &result, &picture));
  // The same data under another size is not the same picture.
  EXPECT_FALSE(prefetch.Take(pictures_[1].data(), 3, &result, &picture));
}

TEST_F(Prefetch, AnAllocationFailingOnAWorkerFailsThatPictureOnly) {
  // 1537 x 700 goes to 2048 x 1024, scaled in two bands at once, and its second band
  // cannot allocate: that picture fails as damaged data does and the others still load.
  const std::size_t large = 2;
  pictures_.insert(pictures_.begin() + large,
                   Tga(1537, 700, [](int x, int y) { return 0xFF000000u | (x & 0xFF) << 8 | (y & 0xFF); }));
  sw_test::FailingBandAllocations failing(512, 1);
  for (std::size_t ahead : {1u, 3u}) {
    SCOPED_TRACE(ahead);
    PicturePrefetch prefetch(List(), ahead);
    for (std::size_t i = 0; i < pictures_.size(); ++i) {
      if (i != large) {
        TakeAndCompare(prefetch, i);
        continue;
      }
      HRESULT result = S_OK;
      sw::d3dx::PreparedPicture picture;
      const Bytes& b = pictures_[i];
      ASSERT_TRUE(prefetch.Take(b.data(), static_cast<std::uint32_t>(b.size()), &result, &picture));
      EXPECT_EQ(result, E_OUTOFMEMORY);
      EXPECT_TRUE(picture.levels.empty());
    }
  }
  EXPECT_TRUE(failing.Failed());
}

// Memory running out while the prefetch is made: before its workers start the caller
// learns of it; while they start there are fewer workers or none, those already started
// are joined, and every picture is still given as it is made in place.
TEST_F(Prefetch, AnAllocationFailingWhileTheWorkersStartLeavesFewerWorkers) {
  pictures_.resize(3);
  const std::vector<PicturePrefetch::Picture> list = List();
  bool reachedTheEnd = false;
  int cameThrough = 0;  // failures the prefetch was made despite: those of the workers
  for (unsigned nth = 1; nth < 100 && !reachedTheEnd; ++nth) {
    SCOPED_TRACE(nth);
    std::optional<PicturePrefetch> prefetch;
    {
      sw_test::FailingAllocations failing(nth);
      try {
        prefetch.emplace(list, 3);
      } catch (const std::bad_alloc&) {
      }
      reachedTheEnd = !failing.Failed();
      if (prefetch && failing.Failed()) ++cameThrough;
    }
    if (!prefetch) continue;
    for (std::size_t i = 0; i < pictures_.size(); ++i) TakeAndCompare(*prefetch, i);
  }
  EXPECT_TRUE(reachedTheEnd) << "every allocation of the prefetch was failed once";
  EXPECT_GT(cameThrough, 0);
}

TEST_F(Prefetch, PicturesNeverTakenAreDropped) {
  std::vector<PicturePrefetch::Picture> many;
  for (int n = 0; n < 20; ++n)
    for (const auto& p : List()) many.push_back(p);
  {
    PicturePrefetch prefetch(many, 3);
    TakeAndCompare(prefetch, 0);
  }  // returns once the workers have stopped
  PicturePrefetch none({}, 4);
  HRESULT result = S_OK;
  sw::d3dx::PreparedPicture picture;
  EXPECT_FALSE(none.Take(pictures_[0].data(), static_cast<std::uint32_t>(pictures_[0].size()), &result, &picture));
}

}  // namespace
