// D3DX matrix and vector functions, row-vector convention (p' = p x M), single precision.
#include "platform/d3dx9/d3dx9math.h"

#include <cmath>

// Delegates to D3DXMatrixMultiply, so a * b applies a first and then b under the row-vector
// convention; for example Scaling(2,2,2) * Translation(1,0,0) sends the point (1,0,0) to (2,0,0)
// and then to (3,0,0).
D3DXMATRIX D3DXMATRIX::operator*(const D3DXMATRIX& o) const {
  D3DXMATRIX r;
  D3DXMatrixMultiply(&r, this, &o);
  return r;
}

// Compares elements exactly, with no tolerance, so two matrices that differ only by rounding
// compare unequal, and a NaN element never compares equal.
bool D3DXMATRIX::operator==(const D3DXMATRIX& o) const {
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c)
      if (m[r][c] != o.m[r][c]) return false;
  return true;
}

D3DXMATRIX* D3DXMatrixIdentity(D3DXMATRIX* out) {
  *out = D3DXMATRIX(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1);
  return out;
}

// Uses the exact comparison above, so a product such as RotationX(a) * RotationX(-a) can fail this
// test because of rounding.
bool D3DXMatrixIsIdentity(const D3DXMATRIX* m) {
  D3DXMATRIX id;
  D3DXMatrixIdentity(&id);
  return *m == id;
}

// Builds the product in a local and copies it out at the end, which lets out be the same object as
// a or b; writing straight into out would overwrite inputs that later elements still read.
D3DXMATRIX* D3DXMatrixMultiply(D3DXMATRIX* out, const D3DXMATRIX* a, const D3DXMATRIX* b) {
  D3DXMATRIX r;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j)
      r.m[i][j] = a->m[i][0] * b->m[0][j] + a->m[i][1] * b->m[1][j] +
                  a->m[i][2] * b->m[2][j] + a->m[i][3] * b->m[3][j];
  *out = r;
  return out;
}

// Builds the result in a local for the same reason, so an in-place transpose (out == m) reads only
// original elements.
D3DXMATRIX* D3DXMatrixTranspose(D3DXMATRIX* out, const D3DXMATRIX* m) {
  D3DXMATRIX r;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) r.m[i][j] = m->m[j][i];
  *out = r;
  return out;
}

namespace {

// Cofactor expansion through the 2x2 minors of the lower and upper row pairs; gives the
// adjugate (transposed cofactors) and the determinant.
float Adjugate(const D3DXMATRIX& a, D3DXMATRIX* adj) {
  // s0..s5 are the 2x2 determinants of rows 0 and 1, and c0..c5 those of rows 2 and 3, over the
  // same column pairs; the determinant is the Laplace expansion across the two row pairs. For
  // diag(2,3,4,5): s0 = 6, c5 = 20, every other minor is 0, and det = 6 * 20 = 120.
  const auto& m = a.m;
  float s0 = m[0][0] * m[1][1] - m[1][0] * m[0][1];
  float s1 = m[0][0] * m[1][2] - m[1][0] * m[0][2];
  float s2 = m[0][0] * m[1][3] - m[1][0] * m[0][3];
  float s3 = m[0][1] * m[1][2] - m[1][1] * m[0][2];
  float s4 = m[0][1] * m[1][3] - m[1][1] * m[0][3];
  float s5 = m[0][2] * m[1][3] - m[1][2] * m[0][3];
  float c5 = m[2][2] * m[3][3] - m[3][2] * m[2][3];
  float c4 = m[2][1] * m[3][3] - m[3][1] * m[2][3];
  float c3 = m[2][1] * m[3][2] - m[3][1] * m[2][2];
  float c2 = m[2][0] * m[3][3] - m[3][0] * m[2][3];
  float c1 = m[2][0] * m[3][2] - m[3][0] * m[2][2];
  float c0 = m[2][0] * m[3][1] - m[3][0] * m[2][1];
  float det = s0 * c5 - s1 * c4 + s2 * c3 + s3 * c2 - s4 * c1 + s5 * c0;
  // Skipped when only the determinant is wanted, as D3DXMatrixDeterminant asks with a null adj.
  if (adj) {
    auto& r = adj->m;
    r[0][0] = m[1][1] * c5 - m[1][2] * c4 + m[1][3] * c3;
    r[0][1] = -m[0][1] * c5 + m[0][2] * c4 - m[0][3] * c3;
    r[0][2] = m[3][1] * s5 - m[3][2] * s4 + m[3][3] * s3;
    r[0][3] = -m[2][1] * s5 + m[2][2] * s4 - m[2][3] * s3;
    r[1][0] = -m[1][0] * c5 + m[1][2] * c2 - m[1][3] * c1;
    r[1][1] = m[0][0] * c5 - m[0][2] * c2 + m[0][3] * c1;
    r[1][2] = -m[3][0] * s5 + m[3][2] * s2 - m[3][3] * s1;
    r[1][3] = m[2][0] * s5 - m[2][2] * s2 + m[2][3] * s1;
    r[2][0] = m[1][0] * c4 - m[1][1] * c2 + m[1][3] * c0;
    r[2][1] = -m[0][0] * c4 + m[0][1] * c2 - m[0][3] * c0;
    r[2][2] = m[3][0] * s4 - m[3][1] * s2 + m[3][3] * s0;
    r[2][3] = -m[2][0] * s4 + m[2][1] * s2 - m[2][3] * s0;
    r[3][0] = -m[1][0] * c3 + m[1][1] * c1 - m[1][2] * c0;
    r[3][1] = m[0][0] * c3 - m[0][1] * c1 + m[0][2] * c0;
    r[3][2] = -m[3][0] * s3 + m[3][1] * s1 - m[3][2] * s0;
    r[3][3] = m[2][0] * s3 - m[2][1] * s1 + m[2][2] * s0;
  }
  return det;
}

}  // namespace

float D3DXMatrixDeterminant(const D3DXMATRIX* m) { return Adjugate(*m, nullptr); }

D3DXMATRIX* D3DXMatrixInverse(D3DXMATRIX* out, float* determinant, const D3DXMATRIX* m) {
  D3DXMATRIX adj;
  // Builds the adjugate in a local, so out is not written on failure and may be the same object as
  // m.
  float det = Adjugate(*m, &adj);
  if (determinant) *determinant = det;
  // A zero, infinite or NaN determinant returns before out is written; the determinant has already
  // been reported. For diag(2,3,4,5), det = 120 and the adjugate diag(60,40,30,24) scales to
  // diag(0.5, 0.333, 0.25, 0.2).
  if (det == 0.0f || !std::isfinite(det)) return nullptr;
  float inv = 1.0f / det;
  for (auto& row : adj.m)
    for (float& v : row) v *= inv;
  *out = adj;
  return out;
}

D3DXMATRIX* D3DXMatrixTranslation(D3DXMATRIX* out, float x, float y, float z) {
  D3DXMatrixIdentity(out);
  // Translation sits in the fourth row because a row vector (x, y, z, 1) picks it up through its w
  // component.
  out->_41 = x;
  out->_42 = y;
  out->_43 = z;
  return out;
}

D3DXMATRIX* D3DXMatrixScaling(D3DXMATRIX* out, float sx, float sy, float sz) {
  *out = D3DXMATRIX(sx, 0, 0, 0, 0, sy, 0, 0, 0, 0, sz, 0, 0, 0, 0, 1);
  return out;
}

D3DXMATRIX* D3DXMatrixRotationX(D3DXMATRIX* out, float angle) {
  float c = std::cos(angle), s = std::sin(angle);
  *out = D3DXMATRIX(1, 0, 0, 0, 0, c, s, 0, 0, -s, c, 0, 0, 0, 0, 1);
  return out;
}

D3DXMATRIX* D3DXMatrixRotationY(D3DXMATRIX* out, float angle) {
  float c = std::cos(angle), s = std::sin(angle);
  *out = D3DXMATRIX(c, 0, -s, 0, 0, 1, 0, 0, s, 0, c, 0, 0, 0, 0, 1);
  return out;
}

D3DXMATRIX* D3DXMatrixRotationZ(D3DXMATRIX* out, float angle) {
  float c = std::cos(angle), s = std::sin(angle);
  *out = D3DXMATRIX(c, s, 0, 0, -s, c, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1);
  return out;
}

D3DXMATRIX* D3DXMatrixLookAtLH(D3DXMATRIX* out, const D3DXVECTOR3* eye, const D3DXVECTOR3* at,
                               const D3DXVECTOR3* up) {
  // z is the view direction, x = up cross z and y = z cross x. Eye at the origin looking along +z
  // with up +y gives x = (1,0,0). The basis goes in the columns and the last row moves eye to the
  // origin. If up is parallel to at - eye, the cross product is zero and Normalize leaves x at
  // zero.
  D3DXVECTOR3 z = *at - *eye, x, y;
  D3DXVec3Normalize(&z, &z);
  D3DXVec3Cross(&x, up, &z);
  D3DXVec3Normalize(&x, &x);
  D3DXVec3Cross(&y, &z, &x);
  *out = D3DXMATRIX(x.x, y.x, z.x, 0, x.y, y.y, z.y, 0, x.z, y.z, z.z, 0,
                    -D3DXVec3Dot(&x, eye), -D3DXVec3Dot(&y, eye), -D3DXVec3Dot(&z, eye), 1);
  return out;
}

D3DXMATRIX* D3DXMatrixPerspectiveFovLH(D3DXMATRIX* out, float fovY, float aspect, float zn,
                                       float zf) {
  // ys is the cotangent of half the vertical field of view. The 1 in _34 copies view z into w, and
  // q maps zn to depth 0 and zf to 1 after the divide. With zn = 1 and zf = 101, q = 1.01: z = 1
  // gives 1.01 - 1.01 = 0, and z = 101 gives (101 * 1.01 - 1.01) / 101 = 1.
  float ys = 1.0f / std::tan(fovY * 0.5f);
  float xs = ys / aspect;
  float q = zf / (zf - zn);
  *out = D3DXMATRIX(xs, 0, 0, 0, 0, ys, 0, 0, 0, 0, q, 1, 0, 0, -zn * q, 0);
  return out;
}

// Maps x in [l, r] and y in [b, t] to [-1, 1] and z in [zn, zf] to [0, 1]. With l = 0 and r = 640,
// x = 640 gives 2 * 640 / 640 + 640 / -640 = 1.
D3DXMATRIX* D3DXMatrixOrthoOffCenterLH(D3DXMATRIX* out, float l, float r, float b, float t,
                                       float zn, float zf) {
  *out = D3DXMATRIX(2.0f / (r - l), 0, 0, 0, 0, 2.0f / (t - b), 0, 0, 0, 0, 1.0f / (zf - zn), 0,
                    (l + r) / (l - r), (t + b) / (b - t), zn / (zn - zf), 1);
  return out;
}

D3DXMATRIX* D3DXMatrixOrthoOffCenterRH(D3DXMATRIX* out, float l, float r, float b, float t,
                                       float zn, float zf) {
  D3DXMatrixOrthoOffCenterLH(out, l, r, b, t, zn, zf);
  // Only the z scale changes sign, because in right-handed view space the visible depths are
  // negative. _43 is the same as for LH. With zn = 0 and zf = 10, z = -10 gives -10 / (0 - 10) =
  // 1.
  out->_33 = 1.0f / (zn - zf);
  return out;
}

float D3DXVec3Dot(const D3DXVECTOR3* a, const D3DXVECTOR3* b) {
  return a->x * b->x + a->y * b->y + a->z * b->z;
}

D3DXVECTOR3* D3DXVec3Cross(D3DXVECTOR3* out, const D3DXVECTOR3* a, const D3DXVECTOR3* b) {
  D3DXVECTOR3 r(a->y * b->z - a->z * b->y, a->z * b->x - a->x * b->z, a->x * b->y - a->y * b->x);
  *out = r;
  return out;
}

float D3DXVec3LengthSq(const D3DXVECTOR3* v) { return D3DXVec3Dot(v, v); }

float D3DXVec3Length(const D3DXVECTOR3* v) { return std::sqrt(D3DXVec3LengthSq(v)); }

D3DXVECTOR3* D3DXVec3Normalize(D3DXVECTOR3* out, const D3DXVECTOR3* v) {
  float len = D3DXVec3Length(v);
  if (len == 0.0f) {
    *out = D3DXVECTOR3();
  } else {
    *out = *v / len;
  }
  return out;
}

// Computes into a local before storing, so out may be v; Vec3TransformNormal relies on this when
// it passes &p twice.
D3DXVECTOR4* D3DXVec4Transform(D3DXVECTOR4* out, const D3DXVECTOR4* v, const D3DXMATRIX* m) {
  D3DXVECTOR4 r(v->x * m->_11 + v->y * m->_21 + v->z * m->_31 + v->w * m->_41,
                v->x * m->_12 + v->y * m->_22 + v->z * m->_32 + v->w * m->_42,
                v->x * m->_13 + v->y * m->_23 + v->z * m->_33 + v->w * m->_43,
                v->x * m->_14 + v->y * m->_24 + v->z * m->_34 + v->w * m->_44);
  *out = r;
  return out;
}

D3DXVECTOR4* D3DXVec3Transform(D3DXVECTOR4* out, const D3DXVECTOR3* v, const D3DXMATRIX* m) {
  D3DXVECTOR4 p(*v, 1.0f);
  return D3DXVec4Transform(out, &p, m);
}

// There is no check on w. For matrices whose last column is (0,0,0,1), w stays 1 and the divide
// changes nothing. After a perspective matrix, the divide is the projective divide.
D3DXVECTOR3* D3DXVec3TransformCoord(D3DXVECTOR3* out, const D3DXVECTOR3* v, const D3DXMATRIX* m) {
  D3DXVECTOR4 p;
  D3DXVec3Transform(&p, v, m);
  *out = D3DXVECTOR3(p.x / p.w, p.y / p.w, p.z / p.w);
  return out;
}

D3DXVECTOR3* D3DXVec3TransformNormal(D3DXVECTOR3* out, const D3DXVECTOR3* v,
                                     const D3DXMATRIX* m) {
  D3DXVECTOR4 p(*v, 0.0f);
  D3DXVec4Transform(&p, &p, m);
  *out = D3DXVECTOR3(p.x, p.y, p.z);
  return out;
}
