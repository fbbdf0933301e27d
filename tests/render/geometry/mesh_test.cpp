// Meshes on a real device: buffer sizes and counts, the sprite index pattern, shared
// buffers between copies, and sprites drawn from the index pattern.
#include <cstring>

#include "render/DS_SpriteArrayT.h"
#include "render/MeshInstance.h"
#include "tests/render/render_fixture.h"

namespace {

using render_test::Refs;

// A 64 x 32 device; the helpers read back index data and the sizes the driver actually allocated.
class MeshTest : public render_test::DeviceFixture<64, 32> {
 protected:
  template <class M>
  std::vector<WORD> Indices(M& mesh) {
    std::vector<WORD> out;
    // Reads triangleCount * 3 indices; an empty vector means the lock failed.
    if (WORD* p = mesh.LockIndices()) {
      out.assign(p, p + mesh.triangleCount * 3);
      mesh.UnlockIndices();
    }
    return out;
  }
  static UINT Size(IDirect3DVertexBuffer9* b) {
    D3DVERTEXBUFFER_DESC d{};
    // The driver's own size, so the test does not rely on the mesh's counts.
    b->GetDesc(&d);
    return d.Size;
  }
  static UINT Size(IDirect3DIndexBuffer9* b) {
    D3DINDEXBUFFER_DESC d{};
    b->GetDesc(&d);
    return d.Size;
  }
};

TEST_F(MeshTest, IndexedBuffersHoldWholeTrianglesOnly) {
  struct Case {
    UINT vertices, indices, triangles;
  };
  // In the second case five indices hold only one whole triangle, so the index buffer is sized for
  // three and the fifth is dropped.
  for (Case c : {Case{8, 12, 4}, Case{4, 5, 1}}) {
    DS_IndexedMesh<DX_V::PCT> mesh;
    ASSERT_EQ(mesh.CreateBuffers(c.vertices, c.indices), D3D_OK);
    EXPECT_EQ(mesh.triangleCount, c.triangles);
    EXPECT_EQ(mesh.primitiveType, D3DPT_TRIANGLELIST);
    // CreateBuffers sets triangleCount but leaves primitiveCount at 0.
    EXPECT_EQ(mesh.primitiveCount, 0u);
    EXPECT_EQ(mesh.vertexCount, c.vertices);
    EXPECT_EQ(Size(mesh.vertexBuffer), c.vertices * 24);
    // Two bytes per 16-bit index, for whole triangles only.
    EXPECT_EQ(Size(mesh.indexBuffer), c.triangles * 3 * 2);
    D3DVERTEXBUFFER_DESC d{};
    mesh.vertexBuffer->GetDesc(&d);
    EXPECT_EQ(d.FVF, DX_V::PCT::FVF);
    EXPECT_EQ(d.Pool, D3DPOOL_MANAGED);
    EXPECT_EQ(d.Usage, static_cast<DWORD>(D3DUSAGE_WRITEONLY));
  }
}

TEST_F(MeshTest, SpritesIndexEachQuadAsTwoTrianglesSharingTheDiagonal) {
  DS_SpriteArrayT<DX_V::PCT> sprites;
  ASSERT_EQ(sprites.CreateSprites(3), D3D_OK);
  // Four vertices and two triangles per sprite: 3 sprites give 12 and 6.
  EXPECT_EQ(sprites.vertexCount, 12u);
  EXPECT_EQ(sprites.triangleCount, 6u);
  // Quad k uses corners 4k..4k+3 as triangles (4k, 4k+1, 4k+2) and (4k+2, 4k+1, 4k+3), sharing the
  // edge between corners 1 and 2.
  EXPECT_EQ(Indices(sprites),
            (std::vector<WORD>{0, 1, 2, 2, 1, 3, 4, 5, 6, 6, 5, 7, 8, 9, 10, 10, 9, 11}));
}

TEST_F(MeshTest, PretransformedSpritesStartAtOriginWithUnitTextureRectangles) {
  DS_SpriteArrayT<DX_V::PRCT> sprites;
  ASSERT_EQ(sprites.CreateSprites(2), D3D_OK);
  DX_V::PRCT* v = sprites.Lock();
  ASSERT_NE(v, nullptr);
  for (int k = 0; k < 8; ++k) {
    EXPECT_EQ(v[k].x, 0);
    EXPECT_EQ(v[k].rhw, 1);
    EXPECT_EQ(v[k].colour, 0u);
  }
  // The v values show the corner order bottom-left, top-left, bottom-right, top-right.
  const float uv[4][2] = {{0, 1}, {0, 0}, {1, 1}, {1, 0}};
  for (int s = 0; s < 2; ++s)
    for (int k = 0; k < 4; ++k) {
      EXPECT_EQ(v[4 * s + k].u, uv[k][0]);
      EXPECT_EQ(v[4 * s + k].v, uv[k][1]);
    }
  // As the checks trace, the four values are left u, right u, top v and bottom v of sprite 1,
  // whose vertices are 4 to 7.
  sprites.SetSpriteUV(1, 0.25f, 0.5f, 0.125f, 0.75f);
  EXPECT_EQ(v[4].u, 0.25f);  EXPECT_EQ(v[4].v, 0.75f);
  EXPECT_EQ(v[5].u, 0.25f);  EXPECT_EQ(v[5].v, 0.125f);
  EXPECT_EQ(v[6].u, 0.5f);   EXPECT_EQ(v[6].v, 0.75f);
  EXPECT_EQ(v[7].u, 0.5f);   EXPECT_EQ(v[7].v, 0.125f);
  sprites.SetSpriteUV(2, 9, 9, 9, 9);  // past the end: ignored
  sprites.Unlock();
  // Unlock clears the locked pointer as well as unlocking.
  EXPECT_EQ(sprites.locked, nullptr);
}

TEST_F(MeshTest, TooManySpritesForSixteenBitIndicesCreateNothing) {
  DS_SpriteArrayT<DX_V::PCT> sprites;
  // The last index is 4 * kMaxSprites - 1, which here reaches 65535, the largest WORD.
  EXPECT_EQ(sprites.CreateSprites(kMaxSprites), D3D_OK);
  EXPECT_EQ(Indices(sprites).back(), 65535);
  // One more sprite would need index 65536; creation fails, leaves no index buffer, and Lock then
  // returns null.
  EXPECT_NE(sprites.CreateSprites(kMaxSprites + 1), D3D_OK);
  EXPECT_EQ(sprites.indexBuffer, nullptr);
  EXPECT_EQ(sprites.Lock(), nullptr);
}

TEST_F(MeshTest, CopiesShareBuffersAndTextureByReference) {
  IDirect3DTexture9* tex = MakeTexture(1, 1, [](UINT, UINT) { return 0xFFFFFFFFu; });
  MeshInstance a;
  a.CreateBuffers(4, 6);
  a.SetTexture(tex);
  a.flag = true;
  IDirect3DVertexBuffer9* vb = a.vertexBuffer;
  IDirect3DIndexBuffer9* ib = a.indexBuffer;
  // Counts taken before copying, so the increases below come only from the copies.
  const ULONG vb0 = Refs(vb), ib0 = Refs(ib), tex0 = Refs(tex);
  {
    MeshInstance b(a);
    MeshInstance c;
    c = a;
    c = c;  // self-assignment changes nothing
    EXPECT_EQ(b.vertexBuffer, vb);
    EXPECT_EQ(c.indexBuffer, ib);
    EXPECT_TRUE(c.flag);
    EXPECT_EQ(c.triangleCount, 2u);
    // Plus two: one each for the copy construction and the assignment; the self-assignment adds
    // none.
    EXPECT_EQ(Refs(vb), vb0 + 2);
    EXPECT_EQ(Refs(ib), ib0 + 2);
    EXPECT_EQ(Refs(tex), tex0 + 2);
    // Assigning over a mesh lets its old buffers go.
    DS_IndexedMesh<DX_V::PNT> other;
    other.CreateBuffers(3, 3);
    IDirect3DVertexBuffer9* old = other.vertexBuffer;
    old->AddRef();
    // The extra AddRef keeps the old buffer alive to read its count: Release returning 0 shows the
    // assignment dropped the mesh's own reference.
    other = a;
    EXPECT_EQ(old->Release(), 0u);
  }
  // Both copies are gone, so every count is back where it started.
  EXPECT_EQ(Refs(vb), vb0);
  EXPECT_EQ(Refs(ib), ib0);
  EXPECT_EQ(Refs(tex), tex0);
  tex->Release();
}

TEST_F(MeshTest, SpritesDrawWholeQuadsFromTheIndexPattern) {
  // Two pre-transformed sprites side by side, each a quad of its own colour.
  DS_SpriteArrayT<DX_V::PRCT> sprites;
  ASSERT_EQ(sprites.CreateSprites(2), D3D_OK);
  DX_V::PRCT* v = sprites.Lock();
  ASSERT_NE(v, nullptr);
  const D3DCOLOR colours[2] = {0xFFFF0000, 0xFF0000FF};
  for (int s = 0; s < 2; ++s) {
    // Sprite s spans x0 to x0 + 20 and y 6 to 26; the second starts 28 pixels to the right, at 36.
    const float x0 = 8.0f + 28 * s, x1 = x0 + 20, y0 = 6, y1 = 26;
    const float pos[4][2] = {{x0, y1}, {x0, y0}, {x1, y1}, {x1, y0}};
    for (int k = 0; k < 4; ++k) {
      v[4 * s + k].x = pos[k][0];
      v[4 * s + k].y = pos[k][1];
      v[4 * s + k].colour = colours[s];
    }
  }
  sprites.Unlock();
  dev_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1, 0);
  // Colour and alpha come from the vertex diffuse alone, so no texture is bound.
  dev_->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
  dev_->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE);
  sprites.Bind();
  // Drawn straight from the index pattern: 8 vertices and 4 triangles.
  ASSERT_EQ(dev_->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, sprites.vertexCount, 0,
                                       sprites.triangleCount),
            D3D_OK);
  auto px = Read();
  int wrong = 0;
  for (UINT y = 0; y < kH; ++y)
    for (UINT x = 0; x < kW; ++x) {
      DWORD want = 0;
      // Covered pixels are those in the half-open range from x0 to x1 and y0 to y1; every pixel
      // inside and outside both quads must match.
      if (y >= 6 && y < 26 && x >= 8 && x < 28) want = 0xFF0000;
      if (y >= 6 && y < 26 && x >= 36 && x < 56) want = 0x0000FF;
      wrong += render_test::Rgb(At(px, x, y)) != want;
    }
  EXPECT_EQ(wrong, 0);
}

}  // namespace
