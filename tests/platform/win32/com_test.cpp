/*
 * Checks ComPtr reference counting and ComObject's QueryInterface on a test interface whose
 * destructor counts destructions in g_destroyed.
 */
#include <gtest/gtest.h>

#include "platform/win32/com.h"

namespace {

struct IThing : IUnknown {
  static constexpr IID iid = {0x12345678, 0x1, 0x2, {1, 2, 3, 4, 5, 6, 7, 8}};
  virtual int Value() = 0;
};

int g_destroyed = 0;

class Thing : public ComObject<IThing> {
 public:
  int Value() override { return 7; }
  ~Thing() override { ++g_destroyed; }
};

TEST(ComPtr, ReleasesAndClears) {
  g_destroyed = 0;
  {
    ComPtr<IThing> a(new Thing);
    // The copy holds a second reference, so resetting a leaves the object alive until b leaves
    // scope.
    ComPtr<IThing> b = a;
    EXPECT_EQ(b->Value(), 7);
    a.Reset();
    EXPECT_FALSE(a);
    EXPECT_EQ(g_destroyed, 0);
  }
  EXPECT_EQ(g_destroyed, 1);
}

TEST(ComObject, QueryInterfaceAnswersOwnAndUnknownOnly) {
  ComPtr<IThing> t(new Thing);
  void* out = nullptr;
  EXPECT_EQ(t->QueryInterface(IID_IUnknown, &out), S_OK);
  // Each successful QueryInterface adds a reference that must be released.
  static_cast<IUnknown*>(out)->Release();
  EXPECT_EQ(t->QueryInterface(IThing::iid, &out), S_OK);
  static_cast<IUnknown*>(out)->Release();
  EXPECT_EQ(t->QueryInterface(GUID_NULL, &out), E_NOINTERFACE);
  // On failure the out pointer is set to null.
  EXPECT_EQ(out, nullptr);
}

}  // namespace
