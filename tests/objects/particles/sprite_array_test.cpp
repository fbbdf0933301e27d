// The sprite-array render object on a real device: particles following the count, the
// sprites it writes (positions, colours, flips, atlas frames, picture sequence, static
// pictures) and the sprites drawn through a 2D light.
#include <gtest/gtest.h>

#include <memory>

#include "objects/particles/DS_SpriteArrayObj.h"
#include "tests/objects/particles/particles_fixture.h"
#include "tests/slides/light/light_fixture.h"

namespace particletest {
namespace {

using render_test::Near;
using render_test::Rgb;

// Each test runs on the light with a 64 x 48 view, and the sprite coordinates below are in that
// view.
class SpriteArrayTest : public ParticleLightTest {
 protected:
  void SetUp() override {
    ParticleLightTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    light_->SetViewSize(64, 48);
  }

  // A render object over a copy of kind, as the slide builds it.
  static std::unique_ptr<DS_SpriteArrayObj> Make(TestKind& kind) {
    // CreateABObj builds the render object over a clone of kind. The cast relies on TestKind's
    // render object being a DS_SpriteArrayObj. Owner reaches that clone, which counts the inits
    // and updates; the caller's kind does not.
    std::unique_ptr<DS_ABObj> o = kind.CreateABObj();
    return std::unique_ptr<DS_SpriteArrayObj>(static_cast<DS_SpriteArrayObj*>(o.release()));
  }
  static TestKind& Owner(DS_SpriteArrayObj& o) { return *static_cast<TestKind*>(o.owner); }

  // The vertices of sprite i.
  static std::vector<DX_V::PCT> Sprite(DS_SpriteArrayObj& o, UINT i) {
    // Sprite i occupies vertices 4i to 4i + 3. When Lock gives null the result is empty, and
    // Unlock runs only after a successful Lock.
    std::vector<DX_V::PCT> v;
    if (DX_V::PCT* p = o.Lock()) {
      v.assign(p + 4 * i, p + 4 * i + 4);
      o.Unlock();
    }
    return v;
  }

};

// Growing the count adds particles. Shrinking it keeps them and only lowers the vertex count,
// which is four per sprite.
TEST_F(SpriteArrayTest, ParticlesFollowTheCountUpwardsOnly) {
  TestKind kind;
  kind.count.SetRaw(3);
  kind.phaseRate = 0.5f;
  kind.colour.SetRaw(0x000000FF);
  auto obj = Make(kind);
  TestKind& owner = Owner(*obj);
  ASSERT_EQ(obj->particles.size(), 3u);
  EXPECT_EQ(obj->vertexCount, 12u);
  EXPECT_EQ(owner.inits, 3);
  EXPECT_EQ(kind.inits, 0);  // the slide's description stays untouched
  // Particle defaults set by the render object.
  for (const auto& p : obj->particles) {
    EXPECT_EQ(p->fadePhase, 1.0f);
    EXPECT_EQ(p->timer, 0.0f);
    // The magnitude comes from the description's phaseRate and the sign from a random draw.
    EXPECT_EQ(std::abs(p->phaseRate), 0.5f);
    EXPECT_EQ(p->colour, 0xFFFF0000u);
  }
  // Draws: size factor 41, sign 18467 (odd), size factor 6334, sign 26500 (even), ...
  EXPECT_EQ(obj->particles[0]->phaseRate, -0.5f);
  EXPECT_EQ(obj->particles[1]->phaseRate, 0.5f);
  // InitParticle placed particle 2 at 10 * 2.
  EXPECT_EQ(obj->particles[2]->position.x, 20.0f);

  owner.count.Set(5);
  EXPECT_EQ(obj->particles.size(), 5u);
  // Only the two new particles are initialised, so the total is 3 + 2 = 5.
  EXPECT_EQ(owner.inits, 5);
  EXPECT_EQ(obj->vertexCount, 20u);
  owner.count.Set(2);
  EXPECT_EQ(obj->particles.size(), 5u);
  // Two sprites are drawn, 2 * 4 = 8 vertices, while all five particles remain.
  EXPECT_EQ(obj->vertexCount, 8u);
  obj->Update(0.1f);
  EXPECT_EQ(owner.updates, 5);  // surplus particles still move
  EXPECT_FLOAT_EQ(obj->particles[4]->position.y, 20.1f);
  owner.count.Set(0);  // keeps buffers and particles
  EXPECT_EQ(obj->vertexCount, 8u);
  EXPECT_EQ(obj->particles.size(), 5u);
  owner.count.Set(100000);  // more than 16-bit indices address: no buffers, bounded list
  EXPECT_EQ(obj->vertexCount, 0u);
  // The list stops at kMaxSprites instead of growing to 100000.
  EXPECT_LE(obj->particles.size(), kMaxSprites);
  obj->Update(0.2f);  // nothing written, nothing breaks
}

// Size 8 gives half size 4 around particle 1 at (10, 20). The vertices run bottom-left, top-left,
// bottom-right, top-right, with v = 1 at the bottom. Transparency 50 makes alpha 0x7F over the
// default white tint.
TEST_F(SpriteArrayTest, SpritesSpanFromTheCornerWithFlips) {
  TestKind kind;
  kind.count.SetRaw(2);
  kind.size.SetRaw(8);
  kind.transparency.Set(50);
  auto obj = Make(kind);
  obj->Update(0.0f);
  auto v = Sprite(*obj, 1);  // centre (10, 20), half size 4
  ASSERT_EQ(v.size(), 4u);
  const float want[4][4] = {{6, 24, 0, 1}, {6, 16, 0, 0}, {14, 24, 1, 1}, {14, 16, 1, 0}};
  for (int k = 0; k < 4; ++k) {
    EXPECT_EQ(v[k].x, want[k][0]) << k;
    EXPECT_EQ(v[k].y, want[k][1]) << k;
    EXPECT_EQ(v[k].u, want[k][2]) << k;
    EXPECT_EQ(v[k].v, want[k][3]) << k;
    EXPECT_EQ(v[k].colour, 0x7FFFFFFFu);
  }
  // Flipping both axes swaps u and v, so the bottom-left vertex takes (1, 0) and the top-right
  // takes (0, 1).
  Owner(*obj).flipU.Set(1);
  Owner(*obj).flipV.Set(1);
  obj->Update(0.0f);
  v = Sprite(*obj, 1);
  EXPECT_EQ(v[0].u, 1.0f);
  EXPECT_EQ(v[0].v, 0.0f);
  EXPECT_EQ(v[3].u, 0.0f);
  EXPECT_EQ(v[3].v, 1.0f);
}

// Each of the four atlas frames is a quarter of u. At rate 2 the frame moves on only once local
// time passes a multiple of 0.5, so 0.5 still shows frame 0 and 0.6 shows frame 1. Vertex 1
// carries the left u and vertex 3 the right u.
TEST_F(SpriteArrayTest, AtlasFrameSwitchesOnLocalTime) {
  TestKind kind;
  kind.atlas = true;
  kind.atlasFrameCount = 4;
  kind.atlasFrameRate = 2.0f;  // a frame each half unit
  auto obj = Make(kind);
  struct Step {
    float t;
    float u0, u1;
  };
  const Step steps[] = {{0.2f, 0.0f, 0.25f}, {0.4f, 0.0f, 0.25f}, {0.5f, 0.0f, 0.25f},
                        {0.6f, 0.25f, 0.5f}, {0.8f, 0.25f, 0.5f}, {1.0f, 0.25f, 0.5f},
                        {1.2f, 0.5f, 0.75f}};
  for (const Step& s : steps) {
    obj->Update(s.t);
    const auto v = Sprite(*obj, 0);
    EXPECT_FLOAT_EQ(v[1].u, s.u0) << s.t;
    EXPECT_FLOAT_EQ(v[3].u, s.u1) << s.t;
  }
  // Flipping U at frame 2 swaps its edges, giving left 0.75 and right 0.5.
  Owner(*obj).flipU.Set(1);
  obj->Update(1.3f);
  const auto v = Sprite(*obj, 0);
  EXPECT_FLOAT_EQ(v[1].u, 0.75f);
  EXPECT_FLOAT_EQ(v[3].u, 0.5f);
}

// With staticPicture set, the sprite's vertices change only when the picture frame does. Frames
// advance once their duration has passed: 0.1 leads to frame 1 at 0.15, 0.15 + 0.2 to frame 2 at
// 0.4, and 0.4 + 0.1 back to frame 0 at 0.55.
TEST_F(SpriteArrayTest, PictureSequenceAndStaticPicture) {
  TestKind kind;
  kind.picture.SetKeyRaw(FileKey{u"seq.png", 3});
  // The three frame slots stay null, since only the sequence timing matters here.
  env_->Picture(kind.picture.GetKey(), 16, 16, 3).durations = {0.1f, 0.2f, 0.1f};
  kind.staticPicture.SetRaw(1);
  auto obj = Make(kind);
  struct Step {
    float t;
    unsigned frame;
    bool rewritten;
  };
  // Local time equals slide time at speed 50 while steps stay below 0.2.
  const Step steps[] = {{0.05f, 0, true},    // the first Update always writes
                        {0.1f, 0, false},    // not more than 0.1 yet
                        {0.15f, 1, true},    // frame 1 from 0.15
                        {0.3f, 1, false},    // 0.15 + 0.2 not passed
                        {0.4f, 2, true},
                        {0.5f, 2, false},
                        {0.55f, 0, true}};
  float drawnY = 0.0f;
  for (const Step& s : steps) {
    obj->Update(s.t);
    EXPECT_EQ(obj->frameIndex, s.frame) << s.t;
    const float y = Sprite(*obj, 0)[1].y;  // top-left corner follows the particle
    const float particleTop = obj->particles[0]->CornerPoint().y;
    if (s.rewritten) {
      EXPECT_FLOAT_EQ(y, particleTop) << s.t;
      drawnY = y;
    } else {
      EXPECT_EQ(y, drawnY) << s.t;
      EXPECT_NE(y, particleTop) << s.t;  // the particle moved on
    }
  }
}

// The render object keeps one reference on the second picture's texture while it lives. GetTexture
// returns that texture with one more reference, which the caller releases. CurrentFrame gives the
// first picture's frame.
TEST_F(SpriteArrayTest, SecondPictureAndReferences) {
  IDirect3DTexture9* first = MakeTexture(4, 4, [](UINT, UINT) { return 0xFF00FF00u; });
  IDirect3DTexture9* second = MakeTexture(4, 4, [](UINT, UINT) { return 0xFF0000FFu; });
  TestKind kind;
  kind.picture.SetKeyRaw(FileKey{u"a.png", 1});
  kind.secondPicture.SetKeyRaw(FileKey{u"b.png", 2});
  env_->Picture(kind.picture.GetKey(), 4, 4).frames[0] = ComPtr<IDirect3DTexture9>(first);
  env_->Picture(kind.secondPicture.GetKey(), 4, 4).frames[0] = ComPtr<IDirect3DTexture9>(second);
  const ULONG before = render_test::Refs(second);
  {
    auto obj = Make(kind);
    EXPECT_EQ(obj->secondTexture, second);
    EXPECT_EQ(obj->CurrentFrame(), first);
    IDirect3DTexture9* got = obj->GetTexture();
    EXPECT_EQ(got, second);
    got->Release();
    EXPECT_EQ(render_test::Refs(second), before + 1);
  }
  // Destroying the render object drops its reference, bringing the count back to what it was
  // before.
  EXPECT_EQ(render_test::Refs(second), before);
}

// Places particle k at (16 + 32 k, 24).
class TwoSpots : public TestKind {
 public:
  // Without this override, TestKind::Clone would copy only the TestKind part, and the render
  // object's copy would place particles the way TestKind does.
  DS_ParticleSystemCtrl* Clone() const override { return new TwoSpots(*this); }
  void InitParticle(ParticleRecord& p) override {
    p.position = D3DXVECTOR3(16.0f + 32.0f * static_cast<float>(inits++), 24.0f, 0.0f);
  }
};

// The green 16-pixel sprites centred at (16, 24) and (48, 24) span x 8..24 and 40..56, so x 32 and
// y 4 show the grey picture. At transparency 50, blend 0 mixes half green with half grey to give
// (0x40, 0xBF, 0x40). Blend 1 adds half green to grey, so green saturates at 0xFF.
TEST_F(SpriteArrayTest, SpritesAreDrawnThroughTheLight) {
  SetSolidPicture(0xFF808080);
  Start();
  IDirect3DTexture9* green = MakeTexture(4, 4, [](UINT, UINT) { return 0xFF00FF00u; });
  TwoSpots kind;
  kind.count.SetRaw(2);
  kind.size.SetRaw(16);
  kind.picture.SetKeyRaw(FileKey{u"green.png", 7});
  env_->Picture(kind.picture.GetKey(), 4, 4).frames[0] = ComPtr<IDirect3DTexture9>(green);
  struct Case {
    unsigned transparency;
    int blend;
    DWORD inside;
  };
  const Case cases[] = {{0, 0, 0x00FF00}, {50, 0, 0x40BF40}, {50, 1, 0x80FF80}};
  for (const Case& c : cases) {
    kind.transparency.Set(c.transparency);
    kind.blendMode.SetRaw(c.blend);
    // A new render object is made for each case so that it copies the transparency and blend just
    // set.
    auto obj = Make(kind);
    obj->Update(0.0f);
    DrawBackground();
    dev_->BeginScene();
    obj->Render(*light_);
    dev_->EndScene();
    const auto px = Read();
    for (UINT x : {16u, 48u}) {
      EXPECT_TRUE(Near(Rgb(At(px, x, 24)), c.inside, 3))
          << c.transparency << "/" << c.blend << " at " << x << ": " << std::hex << At(px, x, 24);
    }
    EXPECT_TRUE(Near(Rgb(At(px, 32, 24)), 0x808080, 3)) << "between the sprites";
    EXPECT_TRUE(Near(Rgb(At(px, 16, 4)), 0x808080, 3)) << "above the sprite";
  }
}

}  // namespace
}  // namespace particletest
