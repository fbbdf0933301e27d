// The memory account of the device's resources: what each kind of resource adds while it
// lives and gives back when it goes.
#include <functional>

#include "platform/d3d9/gl_device.h"
#include "tests/platform/d3d9/d3d9_fixture.h"

namespace sw::d3d9::testing {
namespace {

class MemoryTest : public DeviceTest {
 protected:
  const MemoryUse& Now(MemoryKind kind) { return gl_->memory().now(kind); }
};

TEST_F(MemoryTest, BackBufferAndDepthAreCountedFromTheStart) {
  EXPECT_EQ(Now(MemoryKind::kBackBuffer).objects, 1);
  EXPECT_EQ(Now(MemoryKind::kBackBuffer).glBytes, int64_t{kW} * kH * 4);
  EXPECT_EQ(Now(MemoryKind::kBackBuffer).cpuBytes, 0);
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
         return t;
       },
       16 * 16 * 4},
      {"system-memory texture", MemoryKind::kSystemTexture,
       [&]() -> IUnknown* {
         IDirect3DTexture9* t = nullptr;
         dev_->CreateTexture(4, 4, 1, 0, D3DFMT_L8, D3DPOOL_SYSTEMMEM, &t, nullptr);
         return t;
       },
       4 * 4},
      {"vertex buffer", MemoryKind::kVertexBuffer,
       [&]() -> IUnknown* {
         IDirect3DVertexBuffer9* b = nullptr;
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
    EXPECT_GE(gl_->memory().peak(c.kind).glBytes, before.glBytes + c.glBytes);
  }
}

}  // namespace
}  // namespace sw::d3d9::testing
