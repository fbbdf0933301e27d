// The memory account of the device's resources: what each kind of resource adds while it
// lives and gives back when it goes.
#include <functional>
#include <utility>

#include "platform/d3d9/gl_device.h"
#include "tests/platform/d3d9/d3d9_fixture.h"

namespace sw::d3d9::testing {
namespace {

// Tests the device's memory account per MemoryKind: objects, GL bytes and CPU bytes, as read live
// through Now, plus the peak. The tests check that the back buffer is counted from the start but
// gets bytes only when its storage is needed. They also check that every kind of resource adds its
// exact size while alive and gives it all back on Release. Lockable textures hold CPU bytes only
// while locked, and a read-only lock of a part holds only that part's rows. Locking again must
// give back every level's pixels for each format the driver can create.
class MemoryTest : public DeviceTest {
 protected:
  // Returns the live counters; tests copy them into a MemoryUse or an int64_t before changing
  // anything, to keep a before value.
  const MemoryUse& Now(MemoryKind kind) { return gl_->memory().now(kind); }
};

TEST_F(MemoryTest, TheBackBufferIsCountedOnceItsStorageExists) {
  EXPECT_EQ(Now(MemoryKind::kBackBuffer).objects, 1);
  EXPECT_EQ(Now(MemoryKind::kBackBuffer).glBytes, 0);
  EXPECT_EQ(Now(MemoryKind::kBackBuffer).cpuBytes, 0);
  // A clear of all of it needs no storage; sampling it does.
  ASSERT_EQ(dev_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF102030, 1.0f, 0), D3D_OK);
  EXPECT_EQ(Now(MemoryKind::kBackBuffer).glBytes, 0);
  IDirect3DSurface9* backBuffer = nullptr;
  ASSERT_EQ(dev_->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &backBuffer), D3D_OK);
  IDirect3DTexture9* texture = nullptr;
  // Reaching the texture behind the back buffer and asking for its GL name gives it storage: 64 x
  // 48 x 4 = 12288 bytes.
  ASSERT_EQ(backBuffer->GetContainer(IDirect3DTexture9::iid, reinterpret_cast<void**>(&texture)),
            D3D_OK);
  EXPECT_NE(GlDevice::GlTextureOf(texture), 0u);
  EXPECT_EQ(Now(MemoryKind::kBackBuffer).objects, 1);
  EXPECT_EQ(Now(MemoryKind::kBackBuffer).glBytes, int64_t{kW} * kH * 4);
  EXPECT_EQ(Now(MemoryKind::kBackBuffer).cpuBytes, 0);
  texture->Release();
  backBuffer->Release();
}

TEST_F(MemoryTest, EachKindReturnsToWhereItWasWhenItsObjectGoes) {
  struct Case {
    const char* what;
    MemoryKind kind;
    std::function<IUnknown*()> make;
    int64_t glBytes;
  };
  const Case cases[] = {
      {"managed texture with mipmaps", MemoryKind::kManagedTexture,
       [&]() -> IUnknown* {
         IDirect3DTexture9* t = nullptr;
         dev_->CreateTexture(8, 4, 0, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &t, nullptr);
         return t;
       },
       (8 * 4 + 4 * 2 + 2 * 1 + 1 * 1) * 4},
      {"render target", MemoryKind::kRenderTarget,
       [&]() -> IUnknown* {
         IDirect3DTexture9* t = nullptr;
         dev_->CreateTexture(16, 16, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT,
                             &t, nullptr);
         // Its storage comes with its first use: a read.
         IDirect3DSurface9* s = nullptr;
         if (t && t->GetSurfaceLevel(0, &s) == D3D_OK) {
           UINT w = 0, h = 0;
           gl_->ReadPixels(s, &w, &h);
           s->Release();
         }
         return t;
       },
       16 * 16 * 4},
      {"system-memory texture", MemoryKind::kSystemTexture,
       [&]() -> IUnknown* {
         IDirect3DTexture9* t = nullptr;
         // L8 is one byte per texel: 4 x 4 = 16 bytes.
         dev_->CreateTexture(4, 4, 1, 0, D3DFMT_L8, D3DPOOL_SYSTEMMEM, &t, nullptr);
         return t;
       },
       4 * 4},
      {"vertex buffer", MemoryKind::kVertexBuffer,
       [&]() -> IUnknown* {
         IDirect3DVertexBuffer9* b = nullptr;
         // Buffers count exactly the byte size they were created with.
         dev_->CreateVertexBuffer(280, 0, kTlFvf, D3DPOOL_MANAGED, &b, nullptr);
         return b;
       },
       280},
      {"index buffer", MemoryKind::kIndexBuffer,
       [&]() -> IUnknown* {
         IDirect3DIndexBuffer9* b = nullptr;
         dev_->CreateIndexBuffer(60, 0, D3DFMT_INDEX16, D3DPOOL_DEFAULT, &b, nullptr);
         return b;
       },
       60},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const MemoryUse before = Now(c.kind);
    IUnknown* object = c.make();
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(Now(c.kind).objects, before.objects + 1);
    EXPECT_EQ(Now(c.kind).glBytes, before.glBytes + c.glBytes);
    object->Release();
    EXPECT_EQ(Now(c.kind).objects, before.objects);
    EXPECT_EQ(Now(c.kind).glBytes, before.glBytes);
    EXPECT_EQ(Now(c.kind).cpuBytes, before.cpuBytes);
    // The peak must have reached at least the high point while the object lived.
    EXPECT_GE(gl_->memory().peak(c.kind).glBytes, before.glBytes + c.glBytes);
  }
}


TEST_F(MemoryTest, LockableTexturesKeepNoCopyOfTheirPixelsWhileUnlocked) {
  for (D3DPOOL pool : {D3DPOOL_MANAGED, D3DPOOL_DEFAULT}) {
    const MemoryKind kind =
        pool == D3DPOOL_MANAGED ? MemoryKind::kManagedTexture : MemoryKind::kDefaultTexture;
    const int64_t before = Now(kind).cpuBytes;
    IDirect3DTexture9* t = nullptr;
    ASSERT_EQ(dev_->CreateTexture(32, 32, 0, 0, D3DFMT_A8R8G8B8, pool, &t, nullptr), D3D_OK);
    EXPECT_EQ(Now(kind).cpuBytes, before);
    D3DLOCKED_RECT lr{};
    // Level 1 of a 32x32 chain is 16x16: 16 x 16 x 4 = 1024 CPU bytes while it is locked.
    ASSERT_EQ(t->LockRect(1, &lr, nullptr, 0), D3D_OK);
    EXPECT_EQ(Now(kind).cpuBytes, before + 16 * 16 * 4);  // only while locked
    t->UnlockRect(1);
    EXPECT_EQ(Now(kind).cpuBytes, before);
    t->Release();
  }
}

// A read-only lock of a part of a level reads back and holds only the part's rows: its
// pointer and pitch are those of the whole level's lock, and what is written through it
// never reaches the texture.
TEST_F(MemoryTest, ReadOnlyLocksOfPartsHoldOnlyTheirRows) {
  struct Case {
    D3DFORMAT format;
    UINT bytesPerPixel;
    RECT part;
  };
  // The parts cover an inner block, a full top row, the last pixel, a one-pixel-wide column, a
  // right-hand block and a 2x2 block, across four formats.
  const Case cases[] = {{D3DFMT_A8R8G8B8, 4, {3, 5, 17, 9}},  {D3DFMT_A8R8G8B8, 4, {0, 0, 40, 1}},
                        {D3DFMT_A8R8G8B8, 4, {39, 29, 40, 30}}, {D3DFMT_L8, 1, {1, 7, 2, 30}},
                        {D3DFMT_R5G6B5, 2, {5, 0, 40, 30}},    {D3DFMT_V8U8, 2, {10, 11, 12, 13}}};
  // These shadow the fixture's 64x48 and give the size of this texture.
  const UINT kW = 40, kH = 30;
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.format));
    IDirect3DTexture9* t = nullptr;
    ASSERT_EQ(dev_->CreateTexture(kW, kH, 1, 0, c.format, D3DPOOL_MANAGED, &t, nullptr), D3D_OK);
    const UINT row = kW * c.bytesPerPixel;
    // Signed formats keep -128 as -127 in GL: stay clear of 0x80.
    auto pattern = [](UINT y, UINT i) { return static_cast<BYTE>((y * 29 + i * 11) & 0x7F); };
    D3DLOCKED_RECT whole{};
    ASSERT_EQ(t->LockRect(0, &whole, nullptr, 0), D3D_OK);
    for (UINT y = 0; y < kH; ++y)
      for (UINT i = 0; i < row; ++i) static_cast<BYTE*>(whole.pBits)[y * whole.Pitch + i] = pattern(y, i);
    t->UnlockRect(0);

    const int64_t before = Now(MemoryKind::kManagedTexture).cpuBytes;
    // For {3, 5, 17, 9} in A8R8G8B8 that is 4 rows, starting 12 bytes into each row.
    const UINT rows = UINT(c.part.bottom - c.part.top), left = UINT(c.part.left) * c.bytesPerPixel;
    D3DLOCKED_RECT part{};
    ASSERT_EQ(t->LockRect(0, &part, &c.part, D3DLOCK_READONLY), D3D_OK);
    EXPECT_EQ(part.Pitch, whole.Pitch);
    // Only the part's rows are held, each one at the whole level's pitch: 4 rows x pitch for the
    // first case.
    EXPECT_EQ(Now(MemoryKind::kManagedTexture).cpuBytes, before + int64_t{rows} * whole.Pitch);
    int wrong = 0;
    for (UINT y = 0; y < rows; ++y)
      for (UINT i = left; i < UINT(c.part.right) * c.bytesPerPixel; ++i) {
        // part.pBits points at the part's first byte, so column bytes are taken relative to left.
        BYTE& b = static_cast<BYTE*>(part.pBits)[y * part.Pitch + i - left];
        wrong += b != pattern(c.part.top + y, i);
        b = 0xEE;
      }
    EXPECT_EQ(wrong, 0);
    t->UnlockRect(0);
    EXPECT_EQ(Now(MemoryKind::kManagedTexture).cpuBytes, before);

    ASSERT_EQ(t->LockRect(0, &whole, nullptr, D3DLOCK_READONLY), D3D_OK);
    wrong = 0;
    for (UINT y = 0; y < kH; ++y)
      for (UINT i = 0; i < row; ++i)
        wrong += static_cast<const BYTE*>(whole.pBits)[y * whole.Pitch + i] != pattern(y, i);
    EXPECT_EQ(wrong, 0);
    t->UnlockRect(0);
    t->Release();
  }
}

TEST_F(MemoryTest, LockingAgainGivesBackThePixelsOfEveryLevelAndFormat) {
  struct Case {
    D3DFORMAT format;
    UINT bytesPerBlock, blockSide;
  };
  const Case cases[] = {{D3DFMT_A8R8G8B8, 4, 1}, {D3DFMT_L8, 1, 1},  {D3DFMT_A8L8, 2, 1},
                        {D3DFMT_R5G6B5, 2, 1},   {D3DFMT_A4R4G4B4, 2, 1}, {D3DFMT_V8U8, 2, 1},
                        {D3DFMT_DXT1, 8, 4},     {D3DFMT_DXT5, 16, 4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.format));
    IDirect3DTexture9* t = nullptr;
    // Formats this driver cannot create, such as S3TC, are skipped.
    if (dev_->CreateTexture(16, 8, 0, 0, c.format, D3DPOOL_MANAGED, &t, nullptr) != D3D_OK)
      continue;  // no S3TC in this driver
    auto bytesOf = [&](UINT level) {
      D3DSURFACE_DESC d{};
      t->GetLevelDesc(level, &d);
      const UINT side = c.blockSide;
      // Row bytes are blocks across times bytes per block, and rows are block rows: DXT1 at 16x8
      // gives 4 x 8 = 32 bytes over 2 rows, and its 2x1 level still takes one 8-byte block.
      return std::pair<UINT, UINT>{(d.Width + side - 1) / side * c.bytesPerBlock,
                                   (d.Height + side - 1) / side};
    };
    auto pattern = [](UINT level, UINT row, UINT i) {
      // Signed formats keep -128 as -127 in GL: stay clear of 0x80.
      return static_cast<BYTE>((level * 31 + row * 7 + i * 13) & 0x7F);
    };
    const DWORD levels = t->GetLevelCount();
    for (UINT level = 0; level < levels; ++level) {
      D3DLOCKED_RECT lr{};
      ASSERT_EQ(t->LockRect(level, &lr, nullptr, 0), D3D_OK);
      const auto [row, rows] = bytesOf(level);
      for (UINT y = 0; y < rows; ++y)
        for (UINT i = 0; i < row; ++i)
          static_cast<BYTE*>(lr.pBits)[y * lr.Pitch + i] = pattern(level, y, i);
      t->UnlockRect(level);
    }
    // A locked part changes only that part; the rest comes back as it was.
    D3DLOCKED_RECT part{};
    const LONG side = static_cast<LONG>(c.blockSide);
    // The second block (or pixel) of the top row, whose first byte is byte bytesPerBlock of row 0
    // on level 0, which is the one byte the check below expects to be 0x55.
    const RECT rect = {side, 0, 2 * side, side};
    ASSERT_EQ(t->LockRect(0, &part, &rect, 0), D3D_OK);
    static_cast<BYTE*>(part.pBits)[0] = 0x55;
    t->UnlockRect(0);
    for (UINT level = 0; level < levels; ++level) {
      D3DLOCKED_RECT lr{};
      ASSERT_EQ(t->LockRect(level, &lr, nullptr, D3DLOCK_READONLY), D3D_OK);
      const auto [row, rows] = bytesOf(level);
      int wrong = 0;
      for (UINT y = 0; y < rows; ++y)
        for (UINT i = 0; i < row; ++i) {
          BYTE expected = pattern(level, y, i);
          if (level == 0 && y == 0 && i == c.bytesPerBlock) expected = 0x55;
          wrong += static_cast<const BYTE*>(lr.pBits)[y * lr.Pitch + i] != expected;
        }
      EXPECT_EQ(wrong, 0) << "level " << level;
      t->UnlockRect(level);
    }
    t->Release();
  }
}

}  // namespace
}  // namespace sw::d3d9::testing
