/*
 * Checks the D3DX math helpers against matrices and vectors worked out by hand: builders,
 * multiplication order, inversion, vector transforms and basic vector products. The expected
 * values follow the row-vector convention: a point is multiplied on the left, M1 * M2 applies M1
 * first, and translations sit in the fourth row. Several cases pass the same object as both input
 * and output to show that the helpers read all inputs before writing.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "platform/d3dx9/d3dx9math.h"

namespace {

// Compares all 16 elements within a tolerance. The message names the element as _rc with 1-based
// row and column, matching the D3DXMATRIX field names.
void ExpectNear(const D3DXMATRIX& got, const D3DXMATRIX& want, float tol = 1e-5f) {
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c)
      EXPECT_NEAR(got(r, c), want(r, c), tol) << "element _" << r + 1 << c + 1;
}

struct MatrixCase {
  std::string name;
  std::function<D3DXMATRIX()> make;
  D3DXMATRIX want;
};

// Cosine and sine of 30 degrees, shared by the three rotation cases.
const float kC30 = std::sqrt(3.0f) / 2, kS30 = 0.5f;

// Adapts the single-angle rotation builders to the lambda form the case table expects.
D3DXMATRIX Call(D3DXMATRIX* (*f)(D3DXMATRIX*, float), float a) {
  D3DXMATRIX m;
  f(&m, a);
  return m;
}

TEST(D3DXMatrix, BuildersMatchHandComputedMatrices) {
  // The identity case pre-sets _12 to 7, so a builder that wrote only the diagonal would fail. In
  // perspective, _43 = -zn * q = -1.5. In the LH ortho case (l 0, r 800, b 600, t 0), _22 = 2 / (t
  // - b) = -2/600 flips y, _41 = (l + r) / (l - r) = -1 and _42 = (t + b) / (b - t) = 1. In the RH
  // case, _33 = 1 / (zn - zf) = -0.25, _42 = 2 / -4 = -0.5 and _43 = zn / (zn - zf) = -0.25.
  std::vector<MatrixCase> cases = {
      {"identity", [] { D3DXMATRIX m; m._12 = 7; return *D3DXMatrixIdentity(&m); },
       {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}},
      {"translation", [] { D3DXMATRIX m; return *D3DXMatrixTranslation(&m, 2, -3, 4); },
       {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 2, -3, 4, 1}},
      {"scaling", [] { D3DXMATRIX m; return *D3DXMatrixScaling(&m, 2, 3, -1); },
       {2, 0, 0, 0, 0, 3, 0, 0, 0, 0, -1, 0, 0, 0, 0, 1}},
      {"rotation x 30", [] { return Call(D3DXMatrixRotationX, D3DX_PI / 6); },
       {1, 0, 0, 0, 0, kC30, kS30, 0, 0, -kS30, kC30, 0, 0, 0, 0, 1}},
      {"rotation y 30", [] { return Call(D3DXMatrixRotationY, D3DX_PI / 6); },
       {kC30, 0, -kS30, 0, 0, 1, 0, 0, kS30, 0, kC30, 0, 0, 0, 0, 1}},
      {"rotation z 30", [] { return Call(D3DXMatrixRotationZ, D3DX_PI / 6); },
       {kC30, kS30, 0, 0, -kS30, kC30, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}},
      // Eye at (0,0,-5) looking at the origin: a pure translation by +5 along z.
      {"look at along z",
       [] {
         D3DXMATRIX m;
         D3DXVECTOR3 eye(0, 0, -5), at(0, 0, 0), up(0, 1, 0);
         return *D3DXMatrixLookAtLH(&m, &eye, &at, &up);
       },
       {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 5, 1}},
      // Eye at (3,0,0) looking towards -x: z axis (-1,0,0), x axis up x z = (0,0,1).
      {"look at from +x",
       [] {
         D3DXMATRIX m;
         D3DXVECTOR3 eye(3, 0, 0), at(0, 0, 0), up(0, 2, 0);
         return *D3DXMatrixLookAtLH(&m, &eye, &at, &up);
       },
       {0, 0, -1, 0, 0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 3, 1}},
      // fov 90 degrees: cot(45) = 1; aspect 2 -> xs 0.5; zn 1 zf 3 -> q = 1.5.
      {"perspective",
       [] { D3DXMATRIX m; return *D3DXMatrixPerspectiveFovLH(&m, D3DX_PI / 2, 2.0f, 1, 3); },
       {0.5f, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1.5f, 1, 0, 0, -1.5f, 0}},
      {"ortho off centre lh",
       [] { D3DXMATRIX m; return *D3DXMatrixOrthoOffCenterLH(&m, 0, 800, 600, 0, 0, 1); },
       {2.0f / 800, 0, 0, 0, 0, -2.0f / 600, 0, 0, 0, 0, 1, 0, -1, 1, 0, 1}},
      {"ortho off centre rh",
       [] { D3DXMATRIX m; return *D3DXMatrixOrthoOffCenterRH(&m, -2, 2, -1, 3, 1, 5); },
       {0.5f, 0, 0, 0, 0, 0.5f, 0, 0, 0, 0, -0.25f, 0, 0, -0.5f, -0.25f, 1}},
      {"transpose",
       [] {
         // Transposes in place, so the builder must not overwrite elements it still needs to read.
         D3DXMATRIX m(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16);
         return *D3DXMatrixTranspose(&m, &m);
       },
       {1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15, 4, 8, 12, 16}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ExpectNear(c.make(), c.want);
  }
}

TEST(D3DXMatrix, MultiplyIsRowVectorOrderAndAllowsAliasing) {
  D3DXMATRIX s, t, st;
  D3DXMatrixScaling(&s, 2, 2, 2);
  D3DXMatrixTranslation(&t, 1, 2, 3);
  // Scale first, then translate: the translation row is not scaled.
  D3DXMatrixMultiply(&st, &s, &t);
  ExpectNear(st, {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 1, 2, 3, 1});
  // The reversed order translates first, so the translation row is scaled to (2, 4, 6).
  ExpectNear(t * s, {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 2, 4, 6, 1});

  D3DXMATRIX a(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16);
  // Squaring a, for example first row (1, 2, 3, 4) against first column (1, 5, 9, 13), gives 1 +
  // 10 + 27 + 52 = 90.
  D3DXMATRIX want(90, 100, 110, 120, 202, 228, 254, 280, 314, 356, 398, 440, 426, 484, 542, 600);
  D3DXMATRIX b = a;
  // The output aliases both inputs, so the product must be formed before b is overwritten; *= must
  // give the same result.
  D3DXMatrixMultiply(&b, &b, &b);
  ExpectNear(b, want);
  b = a;
  b *= a;
  ExpectNear(b, want);
}

TEST(D3DXMatrix, InverseGivesDeterminantAndUndoesTheMatrix) {
  D3DXMATRIX r, t, m;
  // A -90 degree x rotation followed by a 120-unit y translation is rigid, so the determinant is 1
  // and the inverse must undo it from either side.
  D3DXMatrixRotationX(&r, -D3DX_PI / 2);
  D3DXMatrixTranslation(&t, 0, 120, 0);
  D3DXMatrixMultiply(&m, &r, &t);
  D3DXMATRIX inv;
  float det = 0;
  ASSERT_EQ(D3DXMatrixInverse(&inv, &det, &m), &inv);
  EXPECT_NEAR(det, 1.0f, 1e-6f);
  D3DXMATRIX id;
  D3DXMatrixIdentity(&id);
  ExpectNear(m * inv, id);
  ExpectNear(inv * m, id);

  // A general matrix with a known determinant, inverted in place.
  D3DXMATRIX g(2, 0, 0, 1, 0, 3, 1, 0, 1, 0, 1, 0, 0, 0, 2, 4);
  D3DXMATRIX g0 = g;
  // In-place inversion: g is both source and output, so g0 keeps the original for the determinant
  // and product checks.
  ASSERT_NE(D3DXMatrixInverse(&g, &det, &g), nullptr);
  EXPECT_NEAR(det, D3DXMatrixDeterminant(&g0), 1e-5f);
  EXPECT_NEAR(det, 30.0f, 1e-5f);
  ExpectNear(g0 * g, id);
}

TEST(D3DXMatrix, SingularInverseReturnsNullAndLeavesOutput) {
  D3DXMATRIX flat;
  D3DXMatrixScaling(&flat, 1, 0, 1);
  D3DXMATRIX out(9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9);
  D3DXMATRIX before = out;
  float det = 5;
  // Scaling y by 0 makes the determinant 0. The call must return null, still write 0 to det and
  // leave out untouched; a null det pointer is also accepted.
  EXPECT_EQ(D3DXMatrixInverse(&out, &det, &flat), nullptr);
  EXPECT_EQ(det, 0.0f);
  EXPECT_EQ(out, before);
  EXPECT_EQ(D3DXMatrixInverse(&out, nullptr, &flat), nullptr);
}

TEST(D3DXVector, TransformsUseRowVectors) {
  D3DXMATRIX rz, t, m;
  D3DXMatrixRotationZ(&rz, D3DX_PI / 2);
  D3DXMatrixTranslation(&t, 10, 0, 0);
  D3DXMatrixMultiply(&m, &rz, &t);
  D3DXVECTOR3 v(1, 0, 0), out;
  // Rotating (1, 0, 0) by 90 degrees about z gives (0, 1, 0), and the +10 x translation then gives
  // (10, 1, 0). TransformNormal ignores the translation row.
  D3DXVec3TransformCoord(&out, &v, &m);
  EXPECT_NEAR(out.x, 10, 1e-5f);
  EXPECT_NEAR(out.y, 1, 1e-5f);
  EXPECT_NEAR(out.z, 0, 1e-5f);
  D3DXVec3TransformNormal(&out, &v, &m);
  EXPECT_NEAR(out.x, 0, 1e-5f);
  EXPECT_NEAR(out.y, 1, 1e-5f);

  // Coordinates are divided by w: a perspective point at depth zf lands on z = 1.
  D3DXMATRIX p;
  D3DXMatrixPerspectiveFovLH(&p, D3DX_PI / 2, 1, 1, 3);
  D3DXVECTOR3 far(3, -3, 3);
  // With fov 90 and aspect 1, x and y pass through as 3 and -3, z becomes 3 * 1.5 - 1.5 = 3, and w
  // = 3, so dividing gives (1, -1, 1).
  D3DXVec3TransformCoord(&far, &far, &p);
  EXPECT_NEAR(far.x, 1, 1e-5f);
  EXPECT_NEAR(far.y, -1, 1e-5f);
  EXPECT_NEAR(far.z, 1, 1e-5f);

  D3DXVECTOR4 d(1, 0, 0, 0), r;
  // A w of 0 marks a direction, so the translation drops out and w stays 0.
  D3DXVec4Transform(&r, &d, &m);
  EXPECT_NEAR(r.x, 0, 1e-5f);
  EXPECT_NEAR(r.y, 1, 1e-5f);
  EXPECT_EQ(r.w, 0);
  D3DXVECTOR4 q(1, 2, 3, 1);
  D3DXVec4Transform(&q, &q, &t);
  EXPECT_EQ(q, D3DXVECTOR4(11, 2, 3, 1));
  // Vec3Transform treats the input as w = 1 and returns the full 4-vector without dividing.
  D3DXVec3Transform(&r, &v, &t);
  EXPECT_EQ(r, D3DXVECTOR4(11, 0, 0, 1));
}

TEST(D3DXVector, ProductsLengthAndNormalize) {
  D3DXVECTOR3 a(1, 2, 3), b(4, 5, 6), c;
  EXPECT_EQ(D3DXVec3Dot(&a, &b), 32);
  // (2*6 - 3*5, 3*4 - 1*6, 1*5 - 2*4) = (-3, 6, -3). The aliased call below must read a fully
  // before overwriting it.
  D3DXVec3Cross(&c, &a, &b);
  EXPECT_EQ(c, D3DXVECTOR3(-3, 6, -3));
  D3DXVec3Cross(&a, &a, &b);  // aliasing
  EXPECT_EQ(a, D3DXVECTOR3(-3, 6, -3));

  D3DXVECTOR3 v(3, 0, 4), n;
  EXPECT_EQ(D3DXVec3Length(&v), 5);
  EXPECT_EQ(D3DXVec3LengthSq(&v), 25);
  D3DXVec3Normalize(&n, &v);
  EXPECT_NEAR(n.x, 0.6f, 1e-6f);
  EXPECT_NEAR(n.z, 0.8f, 1e-6f);

  D3DXVECTOR3 zero, nz(7, 7, 7);
  // nz starts at (7, 7, 7), so a call that skipped writing would be caught; the input must yield
  // (0, 0, 0).
  D3DXVec3Normalize(&nz, &zero);
  EXPECT_EQ(nz, D3DXVECTOR3(0, 0, 0));
  EXPECT_NEAR(D3DXToRadian(180), D3DX_PI, 1e-6f);
}

}  // namespace
