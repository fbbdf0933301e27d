// Drawing: the shader key and uniforms of a draw, samplers, fixed GL state and vertex
// layout, each given to GL only when it differs from what GL last got, and the draw calls.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "platform/d3d9/gl_convert.h"
#include "platform/d3d9/gl_device.h"
#include "platform/log.h"

namespace sw::d3d9 {

FfpKey GlDevice::BuildKey(bool* drawsNothing) const {
  // BuildKey derives the shader key from the FVF, the render states and the texture stages.
  // drawsNothing is set when stage 0 reads a texture that is not bound.
  FfpKey k;
  *drawsNothing = false;
  const DWORD fvf = state_.fvf;
  const FvfLayout l = LayoutOf(fvf);
  k.pretransformed = l.rhw;
  k.hasNormal = l.normal >= 0;
  k.hasDiffuse = l.diffuse >= 0;
  k.hasSpecular = l.specular >= 0;
  // Only two coordinate sets reach the shader, matching the two texture-coordinate attributes that
  // ApplyVertexLayout sets.
  k.texCount = static_cast<uint8_t>(std::min<UINT>(l.texCount, 2));
  const auto& rs = state_.render;
  // Pretransformed (RHW) vertices are already lit, so lighting stays off for them whatever
  // D3DRS_LIGHTING says.
  k.lighting = rs[D3DRS_LIGHTING] && !l.rhw;
  if (k.lighting) {
    k.localViewer = rs[D3DRS_LOCALVIEWER] != 0;
    k.normalizeNormals = rs[D3DRS_NORMALIZENORMALS] != 0;
    if (rs[D3DRS_COLORVERTEX]) {
      // The low two bits pick the material source. These are read only when vertex colour is on;
      // otherwise they keep the key's defaults.
      k.diffuseSource = static_cast<uint8_t>(rs[D3DRS_DIFFUSEMATERIALSOURCE] & 3);
      k.specularSource = static_cast<uint8_t>(rs[D3DRS_SPECULARMATERIALSOURCE] & 3);
      k.ambientSource = static_cast<uint8_t>(rs[D3DRS_AMBIENTMATERIALSOURCE] & 3);
      k.emissiveSource = static_cast<uint8_t>(rs[D3DRS_EMISSIVEMATERIALSOURCE] & 3);
    }
  }
  k.specularEnable = rs[D3DRS_SPECULARENABLE] != 0;
  // The compare function is capped at 8, the highest D3DCMP value, so a bad value cannot widen the
  // key.
  if (rs[D3DRS_ALPHATESTENABLE]) k.alphaTest = static_cast<uint8_t>(std::min<DWORD>(rs[D3DRS_ALPHAFUNC], 8));
  for (int s = 0; s < kFfpStages; ++s) {
    const auto& t = state_.stage[s];
    FfpStageKey& st = k.stage[s];
    // The first disabled stage ends the chain. Later stages keep colorOp 0, which SourceAlphaIsOne
    // reads as "no such stage".
    if (t[D3DTSS_COLOROP] == D3DTOP_DISABLE) break;
    st.colorOp = static_cast<uint8_t>(t[D3DTSS_COLOROP]);
    st.colorArg1 = static_cast<uint8_t>(t[D3DTSS_COLORARG1]);
    st.colorArg2 = static_cast<uint8_t>(t[D3DTSS_COLORARG2]);
    st.alphaOp = static_cast<uint8_t>(t[D3DTSS_ALPHAOP]);
    st.alphaArg1 = static_cast<uint8_t>(t[D3DTSS_ALPHAARG1]);
    st.alphaArg2 = static_cast<uint8_t>(t[D3DTSS_ALPHAARG2]);
    // Calling GlTextureOf can move the back buffer's picture into its texture, so building the key
    // can change GL state.
    st.hasTexture = GlTextureOf(textures_[s].Get()) != 0;
    const DWORD tci = t[D3DTSS_TEXCOORDINDEX];
    // The low 16 bits pick the coordinate set, capped at 7; the high bits choose generated
    // coordinates, and only for untransformed vertices.
    st.texCoordSet = static_cast<uint8_t>(std::min<DWORD>(tci & 0xFFFF, 7));
    if (!l.rhw) {
      if ((tci >> 16) == (D3DTSS_TCI_CAMERASPACEPOSITION >> 16)) st.texGen = 1;
      else if ((tci >> 16) == (D3DTSS_TCI_CAMERASPACENORMAL >> 16)) st.texGen = 2;
      st.transformCount = static_cast<uint8_t>(t[D3DTSS_TEXTURETRANSFORMFLAGS] & 7);
    }
    // Only stage 0 is checked. A later stage that lacks its texture still draws.
    if (s == 0 && !st.hasTexture &&
        (StageReadsTexture(st.colorOp, st.colorArg1, st.colorArg2) ||
         StageReadsTexture(st.alphaOp, st.alphaArg1, st.alphaArg2)))
      *drawsNothing = true;  // a missing picture draws nothing
  }
  return k;
}

void GlDevice::UploadUniforms(FfpProgram& p) {
  // Programs are shared among the devices on a context. The owner serial stops another device's
  // uploads from passing as ours, and the version check skips the upload when none of our uniform
  // inputs has changed.
  if (p.uniformOwner == serial_ && p.uniformVersion == uniformVersion_) return;
  p.uniformOwner = serial_;
  p.uniformVersion = uniformVersion_;
  const FfpUniforms& u = p.u;
  const auto& tr = state_.transform;
  if (u.worldView >= 0 || u.normalMatrix >= 0) {
    // World times view, row-vector order: world is applied first. The normal matrix is derived
    // from this same product.
    D3DMATRIX wv = Multiply(tr[kWorldSlot], tr[D3DTS_VIEW]);
    if (u.worldView >= 0) glUniformMatrix4fv(u.worldView, 1, GL_FALSE, &wv.m[0][0]);
    if (u.normalMatrix >= 0) {
      float n[9];
      NormalMatrix(wv, n);
      glUniformMatrix3fv(u.normalMatrix, 1, GL_FALSE, n);
    }
  }
  if (u.projection >= 0) glUniformMatrix4fv(u.projection, 1, GL_FALSE, &tr[D3DTS_PROJECTION].m[0][0]);
  if (u.viewport >= 0) {
    const D3DVIEWPORT9& vp = state_.viewport;
    glUniform4f(u.viewport, static_cast<float>(vp.X), static_cast<float>(vp.Y),
                static_cast<float>(vp.Width), static_cast<float>(vp.Height));
  }
  for (int s = 0; s < kFfpStages; ++s) {
    if (u.texMatrix[s] >= 0) glUniformMatrix4fv(u.texMatrix[s], 1, GL_FALSE, &tr[4 + s].m[0][0]);
    if (u.bump[s] >= 0) {
      const auto& t = state_.stage[s];
      // The bump matrix entries are kept in the stage table as the bit patterns of floats.
      const float m[4] = {BitsFloat(t[D3DTSS_BUMPENVMAT00]), BitsFloat(t[D3DTSS_BUMPENVMAT01]),
                          BitsFloat(t[D3DTSS_BUMPENVMAT10]), BitsFloat(t[D3DTSS_BUMPENVMAT11])};
      glUniformMatrix2fv(u.bump[s], 1, GL_FALSE, m);
    }
  }
  float c[4];
  if (u.tfactor >= 0) { ColorToFloats(state_.render[D3DRS_TEXTUREFACTOR], c); glUniform4fv(u.tfactor, 1, c); }
  if (u.ambient >= 0) { ColorToFloats(state_.render[D3DRS_AMBIENT], c); glUniform4fv(u.ambient, 1, c); }
  const D3DMATERIAL9& m = state_.material;
  if (u.matDiffuse >= 0) glUniform4fv(u.matDiffuse, 1, &m.Diffuse.r);
  if (u.matAmbient >= 0) glUniform4fv(u.matAmbient, 1, &m.Ambient.r);
  if (u.matSpecular >= 0) glUniform4fv(u.matSpecular, 1, &m.Specular.r);
  if (u.matEmissive >= 0) glUniform4fv(u.matEmissive, 1, &m.Emissive.r);
  if (u.matPower >= 0) glUniform1f(u.matPower, m.Power);
  // Only light 0 feeds the uniforms.
  const D3DLIGHT9& l = state_.light[0];
  if (u.lightDiffuse >= 0) glUniform4fv(u.lightDiffuse, 1, &l.Diffuse.r);
  if (u.lightSpecular >= 0) glUniform4fv(u.lightSpecular, 1, &l.Specular.r);
  if (u.lightAmbient >= 0) glUniform4fv(u.lightAmbient, 1, &l.Ambient.r);
  if (u.lightDirection >= 0) {
    // The direction the light shines, taken to camera space and turned towards the light.
    const D3DMATRIX& v = tr[D3DTS_VIEW];
    const D3DVECTOR d = l.Direction;
    // The row vector is multiplied by view's upper 3 x 3. A zero-length direction is left as zero
    // and not divided.
    float x = d.x * v._11 + d.y * v._21 + d.z * v._31;
    float y = d.x * v._12 + d.y * v._22 + d.z * v._32;
    float z = d.x * v._13 + d.y * v._23 + d.z * v._33;
    const float len = std::sqrt(x * x + y * y + z * z);
    if (len > 0) { x /= len; y /= len; z /= len; }
    glUniform3f(u.lightDirection, -x, -y, -z);
  }
  if (u.lightOn >= 0) glUniform1f(u.lightOn, state_.lightEnabled[0] ? 1.0f : 0.0f);
  if (u.pointSize >= 0) glUniform1f(u.pointSize, BitsFloat(state_.render[D3DRS_POINTSIZE]));
  // The reference is the low byte as a float in 0..255, not scaled to [0, 1].
  if (u.alphaRef >= 0) glUniform1f(u.alphaRef, static_cast<float>(state_.render[D3DRS_ALPHAREF] & 0xFF));
}

// ApplySamplers rebuilds only the stages whose sampler state changed since their last upload, and
// binds each sampler object to the texture unit of its stage.
void GlDevice::ApplySamplers(UINT stages) {
  for (UINT s = 0; s < stages && s < kFfpStages; ++s) {
    if (!samplerDirty_[s]) continue;
    samplerDirty_[s] = false;
    const auto& ss = state_.sampler[s];
    const GLuint g = samplers_[s];
    glSamplerParameteri(g, GL_TEXTURE_WRAP_S, GlAddress(ss[D3DSAMP_ADDRESSU]));
    glSamplerParameteri(g, GL_TEXTURE_WRAP_T, GlAddress(ss[D3DSAMP_ADDRESSV]));
    // LINEAR and every filter above it (anisotropic and the rest) count as linear.
    const bool magLinear = ss[D3DSAMP_MAGFILTER] >= D3DTEXF_LINEAR;
    const bool minLinear = ss[D3DSAMP_MINFILTER] >= D3DTEXF_LINEAR;
    GLint minFilter;
    // The mip filter picks the GL min mode. Example: MINFILTER LINEAR with MIPFILTER POINT gives
    // GL_LINEAR_MIPMAP_NEAREST; MIPFILTER NONE ignores the mip levels.
    switch (ss[D3DSAMP_MIPFILTER]) {
      case D3DTEXF_NONE: minFilter = minLinear ? GL_LINEAR : GL_NEAREST; break;
      case D3DTEXF_POINT: minFilter = minLinear ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST; break;
      default: minFilter = minLinear ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_LINEAR; break;
    }
    glSamplerParameteri(g, GL_TEXTURE_MAG_FILTER, magLinear ? GL_LINEAR : GL_NEAREST);
    glSamplerParameteri(g, GL_TEXTURE_MIN_FILTER, minFilter);
    float border[4];
    ColorToFloats(ss[D3DSAMP_BORDERCOLOR], border);
    glSamplerParameterfv(g, GL_TEXTURE_BORDER_COLOR, border);
    glSamplerParameterf(g, GL_TEXTURE_LOD_BIAS, BitsFloat(ss[D3DSAMP_MIPMAPLODBIAS]));
    glBindSampler(s, g);
    // Counts the six parameter calls plus the bind.
    stats_.glStateCalls += 7;
  }
}

namespace {

// Whether stage 0's operation op on arg1 and arg2 gives the texture's value unchanged: the
// texture selected, or multiplied by the diffuse colour where that is white (vertices
// without a colour and nothing lit give stage 0 white, and x * 1 = x exactly).
bool TakesTextureAsItIs(const FfpKey& key, uint8_t op, uint8_t arg1, uint8_t arg2) {
  // White applies only when the vertices carry no colour and lighting is off. At stage 0 CURRENT
  // is the diffuse colour, so it counts as white too.
  const bool whiteDiffuse = !key.hasDiffuse && !key.lighting;
  const auto white = [whiteDiffuse](uint8_t a) {
    return whiteDiffuse && (a == D3DTA_DIFFUSE || a == D3DTA_CURRENT);
  };
  return (op == D3DTOP_SELECTARG1 && arg1 == D3DTA_TEXTURE) || (op == D3DTOP_SELECTARG2 && arg2 == D3DTA_TEXTURE) ||
         (op == D3DTOP_MODULATE && ((arg1 == D3DTA_TEXTURE && white(arg2)) || (white(arg1) && arg2 == D3DTA_TEXTURE)));
}

}  // namespace

bool GlDevice::SourceAlphaIsOne(const FfpKey& key) const {
  const FfpStageKey& st = key.stage[0];
  // Exactly one stage may be active: stage 1's colorOp is 0 only when the chain stopped after
  // stage 0.
  if (st.colorOp == 0 || key.stage[1].colorOp != 0) return false;
  if (!TakesTextureAsItIs(key, st.alphaOp, st.alphaArg1, st.alphaArg2) || !st.hasTexture) return false;
  const GlTexture* t = AsGlTexture(textures_[0].Get());
  if (!t) return false;
  // A format whose alpha is swizzled to a constant one samples alpha 1 everywhere, border or not.
  if (t->format().swizzle[3] == GL_ONE) return true;
  // A texture whose texels all have alpha 255 samples alpha 1 unless a border colour of
  // lower alpha is reached.
  const auto& ss = state_.sampler[0];
  const bool border = ss[D3DSAMP_ADDRESSU] == D3DTADDRESS_BORDER || ss[D3DSAMP_ADDRESSV] == D3DTADDRESS_BORDER;
  // With border addressing, the border's alpha byte (bits 24 to 31) must be 0xFF as well. Example:
  // border colour 0x80000000 makes this false.
  return t->AlphaIsOne() && (!border || (ss[D3DSAMP_BORDERCOLOR] >> 24) == 0xFF);
}

bool GlDevice::ShowsTextureAsIs(const FfpKey& key) const {
  const FfpStageKey& st = key.stage[0];
  // Each of these changes the texel on its way out, so any of them rules out the short program.
  if (!TakesTextureAsItIs(key, st.colorOp, st.colorArg1, st.colorArg2) || key.specularEnable || key.alphaTest ||
      key.pointSprite)
    return false;
  // Signed formats sample below zero, where the general program clamps.
  const GlTexture* t = AsGlTexture(textures_[0].Get());
  if (!t || t->format().format == D3DFMT_V8U8 || t->format().format == D3DFMT_V16U16) return false;
  return SourceAlphaIsOne(key);
}

void GlDevice::ApplyFixedState(bool sourceOpaque) {
  const auto& rs = state_.render;
  uint64_t& calls = stats_.glStateCalls;
  // Source-alpha blending of fragments whose alpha is exactly 1 gives the source itself
  // (s * 1 + d * 0, in every channel): such draws skip the blend and its read of the
  // target, which costs as much as a full-screen pass on a software rasteriser.
  const DWORD blendSrc = rs[D3DRS_SRCBLEND], blendDst = rs[D3DRS_DESTBLEND];
  // The over-blend is recognised only in its plain form: additive, with no separate alpha factors.
  const bool sourceOver =
      (blendSrc == D3DBLEND_BOTHSRCALPHA ||
       (blendSrc == D3DBLEND_SRCALPHA && blendDst == D3DBLEND_INVSRCALPHA)) &&
      rs[D3DRS_BLENDOP] == D3DBLENDOP_ADD && !rs[D3DRS_SEPARATEALPHABLENDENABLE];
  // Example: an opaque texture drawn with SRCALPHA / INVSRCALPHA keeps GL blending off, while an
  // ONE / ONE draw still blends.
  const int blend = rs[D3DRS_ALPHABLENDENABLE] && !(sourceOpaque && sourceOver) ? 1 : 0;
  if (applied_.blend != blend) {
    blend ? glEnable(GL_BLEND) : glDisable(GL_BLEND);
    applied_.blend = blend;
    ++calls;
  }
  if (blend) {
    const bool separate = rs[D3DRS_SEPARATEALPHABLENDENABLE] != 0;
    DWORD sb = rs[D3DRS_SRCBLEND], db = rs[D3DRS_DESTBLEND];
    // The BOTH factors set both ends at once, so the destination factor is derived here and
    // DESTBLEND is ignored.
    if (sb == D3DBLEND_BOTHSRCALPHA) { sb = D3DBLEND_SRCALPHA; db = D3DBLEND_INVSRCALPHA; }
    if (sb == D3DBLEND_BOTHINVSRCALPHA) { sb = D3DBLEND_INVSRCALPHA; db = D3DBLEND_SRCALPHA; }
    const GLenum sRGB = GlBlend(sb, false), dRGB = GlBlend(db, false);
    const GLenum sA = separate ? GlBlend(rs[D3DRS_SRCBLENDALPHA], true) : GlBlend(sb, true);
    const GLenum dA = separate ? GlBlend(rs[D3DRS_DESTBLENDALPHA], true) : GlBlend(db, true);
    if (sRGB != applied_.srcRGB || dRGB != applied_.dstRGB || sA != applied_.srcA || dA != applied_.dstA) {
      glBlendFuncSeparate(sRGB, dRGB, sA, dA);
      applied_.srcRGB = sRGB; applied_.dstRGB = dRGB; applied_.srcA = sA; applied_.dstA = dA;
      ++calls;
    }
    const GLenum eRGB = GlBlendOp(rs[D3DRS_BLENDOP]);
    const GLenum eA = separate ? GlBlendOp(rs[D3DRS_BLENDOPALPHA]) : eRGB;
    if (eRGB != applied_.eqRGB || eA != applied_.eqA) {
      glBlendEquationSeparate(eRGB, eA);
      applied_.eqRGB = eRGB; applied_.eqA = eA;
      ++calls;
    }
    // The blend colour is not cached, so it is issued at every blended draw that uses it.
    if (sRGB == GL_CONSTANT_COLOR || dRGB == GL_CONSTANT_COLOR ||
        sRGB == GL_ONE_MINUS_CONSTANT_COLOR || dRGB == GL_ONE_MINUS_CONSTANT_COLOR) {
      float f[4];
      ColorToFloats(rs[D3DRS_BLENDFACTOR], f);
      glBlendColor(f[0], f[1], f[2], f[3]);
      ++calls;
    }
  }
  // Without a depth buffer the depth states are ignored.
  const bool hasDepth = applied_.fboDepth != 0;
  const int depthTest = hasDepth && rs[D3DRS_ZENABLE] != D3DZB_FALSE ? 1 : 0;
  if (applied_.depthTest != depthTest) {
    depthTest ? glEnable(GL_DEPTH_TEST) : glDisable(GL_DEPTH_TEST);
    applied_.depthTest = depthTest;
    ++calls;
  }
  if (depthTest) {
    // Write mask and compare function are touched only while the test is on. GL writes no depth
    // with the test off, so their stale values do no harm.
    const int write = rs[D3DRS_ZWRITEENABLE] ? 1 : 0;
    if (applied_.depthWrite != write) {
      glDepthMask(write ? GL_TRUE : GL_FALSE);
      applied_.depthWrite = write;
      ++calls;
    }
    const GLenum f = GlCompare(rs[D3DRS_ZFUNC]);
    if (applied_.depthFunc != f) {
      glDepthFunc(f);
      applied_.depthFunc = f;
      ++calls;
    }
  }
  // Targets are drawn with y negated, which turns Direct3D's clockwise (on screen, y
  // down) into GL's counter-clockwise; front faces are GL_CCW (in the window too, whose
  // upper-left clip origin keeps the winding).
  const DWORD cullMode = rs[D3DRS_CULLMODE];
  // D3DCULL_CCW culls Direct3D's back faces, which arrive in GL as clockwise faces, so it becomes
  // GL_BACK; CW culls GL_FRONT. Any other mode disables culling.
  const int cull = cullMode == D3DCULL_CW ? 2 : cullMode == D3DCULL_CCW ? 1 : 0;
  if (applied_.cull != cull) {
    if (cull == 0) {
      glDisable(GL_CULL_FACE);
    } else {
      glEnable(GL_CULL_FACE);
      glCullFace(cull == 1 ? GL_BACK : GL_FRONT);
    }
    applied_.cull = cull;
    calls += 2;
  }
  const DWORD mask = rs[D3DRS_COLORWRITEENABLE] & 0xF;
  if (applied_.colorMask != mask) {
    // Bits 0 to 3 of COLORWRITEENABLE are red, green, blue and alpha.
    glColorMask(mask & 1, (mask >> 1) & 1, (mask >> 2) & 1, (mask >> 3) & 1);
    applied_.colorMask = mask;
    ++calls;
  }
  const D3DVIEWPORT9& vp = state_.viewport;
  // applied_.viewport starts at values no viewport has, so the first draw always sets it.
  if (std::memcmp(&applied_.viewport, &vp, sizeof vp) != 0) {
    glViewport(static_cast<GLint>(vp.X),
               TargetRow(static_cast<LONG>(vp.Y), static_cast<LONG>(vp.Height)),
               static_cast<GLsizei>(vp.Width), static_cast<GLsizei>(vp.Height));
    glDepthRange(vp.MinZ, vp.MaxZ);
    applied_.viewport = vp;
    calls += 2;
  }
  const int scissorTest = rs[D3DRS_SCISSORTESTENABLE] ? 1 : 0;
  if (applied_.scissorTest != scissorTest) {
    scissorTest ? glEnable(GL_SCISSOR_TEST) : glDisable(GL_SCISSOR_TEST);
    applied_.scissorTest = scissorTest;
    ++calls;
  }
  // The rectangle's rows count from the top of the target; GL's window rows from its
  // bottom in the window (TargetRow).
  const RECT& sc = state_.scissor;
  // Example: in the window with a 600-row target, a rectangle with top 100 and bottom 300 becomes
  // glScissor row 600 - 100 - 200 = 300.
  if (scissorTest && std::memcmp(&applied_.scissor, &sc, sizeof sc) != 0) {
    glScissor(sc.left, TargetRow(sc.top, sc.bottom - sc.top), sc.right - sc.left,
              sc.bottom - sc.top);
    applied_.scissor = sc;
    ++calls;
  }
}

void GlDevice::ApplyVertexLayout(GLuint buffer, UINT offset, UINT stride) {
  // The FVF is part of the test because the same buffer and stride can be read with a different
  // layout.
  if (!layoutDirty_ && applied_.layoutBuffer == buffer && applied_.layoutOffset == offset &&
      applied_.layoutStride == stride && applied_.layoutFvf == state_.fvf)
    return;
  layoutDirty_ = false;
  applied_.layoutBuffer = buffer;
  applied_.layoutOffset = offset;
  applied_.layoutStride = stride;
  applied_.layoutFvf = state_.fvf;
  const FvfLayout l = LayoutOf(state_.fvf);
  glBindBuffer(GL_ARRAY_BUFFER, buffer);
  auto attr = [&](GLuint loc, int off, GLint size, GLenum type, GLboolean norm) {
    if (off < 0) {
      glDisableVertexAttribArray(loc);
      return;
    }
    glEnableVertexAttribArray(loc);
    glVertexAttribPointer(loc, size, type, norm, static_cast<GLsizei>(stride),
                          reinterpret_cast<const void*>(static_cast<uintptr_t>(offset + off)));
  };
  // Position always starts at byte 0 of the vertex. An FVF with no position disables the
  // attribute.
  attr(kAttrPosition, l.positionSize ? 0 : -1, static_cast<GLint>(l.positionSize), GL_FLOAT, GL_FALSE);
  attr(kAttrNormal, l.normal, 3, GL_FLOAT, GL_FALSE);
  // Colours are 0xAARRGGBB words: bytes B, G, R, A.
  attr(kAttrDiffuse, l.diffuse, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE);
  attr(kAttrSpecular, l.specular, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE);
  attr(kAttrTexCoord0, l.texCount > 0 ? l.tex[0] : -1, std::min(l.texSize[0], 4), GL_FLOAT, GL_FALSE);
  attr(kAttrTexCoord1, l.texCount > 1 ? l.tex[1] : -1, std::min(l.texSize[1], 4), GL_FLOAT, GL_FALSE);
  // Counts a fixed 13 for the buffer bind and the six attributes, whichever of them were enabled.
  stats_.glStateCalls += 13;
}

HRESULT GlDevice::Draw(D3DPRIMITIVETYPE type, UINT primitiveCount, bool indexed, INT baseVertex,
                       UINT start) {
  const uint64_t vertices = VertexCount(type, primitiveCount);
  // A draw of zero primitives succeeds and does nothing, while an unlisted type fails. The cap
  // below keeps the count within a positive GLsizei.
  if (vertices == 0) return primitiveCount == 0 ? D3D_OK : D3DERR_INVALIDCALL;
  if (vertices > 0x7FFFFFFF) return D3DERR_INVALIDCALL;
  bool nothing = false;
  FfpKey key = BuildKey(&nothing);
  // Sprites apply only to point lists, so other types never get sprite variants of their programs.
  if (type != D3DPT_POINTLIST) key.pointSprite = 0;
  else key.pointSprite = state_.render[D3DRS_POINTSPRITEENABLE] != 0;
  // The short program is fixed-function only, because a bound effect supplies its own fragment
  // stage.
  if (!effect_ && ShowsTextureAsIs(key)) {
    key.textureAsIs = 1;
    ++stats_.textureAsIsDraws;
  }
  // An effect may sample its own textures, so only fixed-function draws are skipped for a missing
  // stage-0 texture.
  if (nothing && !effect_) {
    ++stats_.skippedDraws;
    return D3D_OK;
  }
  // Binding the target comes first because ApplyFixedState reads its depth attachment and
  // TargetRow reads its row order.
  if (!BindTarget(DepthTested())) return D3DERR_INVALIDCALL;
  FfpProgramCache& cache = programs();
  FfpProgram* prog = effect_ ? cache.GetCustom(effect_->id, effect_->vertexSource,
                                               effect_->fragmentSource, key)
                             : cache.Get(key);
  // The count comes from the cache, which is shared by every device on the context, not only this
  // one.
  stats_.programCompilations = cache.compilations();
  if (!prog) return D3DERR_INVALIDCALL;
  if (applied_.program != prog->program) {
    glUseProgram(prog->program);
    applied_.program = prog->program;
    ++stats_.glStateCalls;
  }
  UploadUniforms(*prog);
  if (!effect_) {
    for (int s = 0; s < kFfpStages; ++s) {
      // A stage without a texture keeps whatever GL had bound; its key says hasTexture false, so
      // the program does not sample it.
      const GLuint name = key.stage[s].hasTexture ? GlTextureOf(textures_[s].Get()) : 0;
      if (name && applied_.texture[s] != name) {
        glActiveTexture(GL_TEXTURE0 + s);
        glBindTexture(GL_TEXTURE_2D, name);
        applied_.texture[s] = name;
        stats_.glStateCalls += 2;
      }
    }
  }
  ApplySamplers(kFfpStages);
  // The fixed state is applied after BindTarget so its depth test sees the target's depth surface;
  // effects never get the opaque shortcut.
  ApplyFixedState(!effect_ && SourceAlphaIsOne(key));
  if (state_.render[D3DRS_POINTSPRITEENABLE] && type == D3DPT_POINTLIST) {
    glEnable(GL_PROGRAM_POINT_SIZE);
    // Sprites' v runs down the screen: in GL's window rows, which run upwards in textures
    // and downwards in the window.
    glPointParameteri(GL_POINT_SPRITE_COORD_ORIGIN, targetInWindow_ ? GL_UPPER_LEFT : GL_LOWER_LEFT);
  }
  if (effect_ && effect_->apply) {
    effect_->apply(prog->program);
    // Clearing the record makes the next fixed-function draw bind its stage textures again.
    applied_.texture.fill(0);  // the effect binds textures of its own
    glActiveTexture(GL_TEXTURE0);
  }
  if (indexed) {
    // Both callers of an indexed draw have already checked that an index buffer is bound, so ib is
    // not null here.
    GlIndexBuffer* ib = AsGlIndexBuffer(indices_.Get());
    const bool wide = ib->format() == D3DFMT_INDEX32;
    if (applied_.elementBuffer != ib->store().name() || layoutDirty_) {
      glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ib->store().name());
      applied_.elementBuffer = ib->store().name();
    }
    glDrawElementsBaseVertex(GlMode(type), static_cast<GLsizei>(vertices),
                             wide ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT,
                             reinterpret_cast<const void*>(static_cast<uintptr_t>(start) * (wide ? 4 : 2)),
                             baseVertex);
  } else {
    glDrawArrays(GlMode(type), static_cast<GLint>(start), static_cast<GLsizei>(vertices));
  }
  if (state_.render[D3DRS_POINTSPRITEENABLE] && type == D3DPT_POINTLIST) glDisable(GL_PROGRAM_POINT_SIZE);
  ++stats_.draws;
  return D3D_OK;
}

HRESULT GlDevice::DrawPrimitive(D3DPRIMITIVETYPE type, UINT startVertex, UINT primitiveCount) {
  GlVertexBuffer* vb = AsGlVertexBuffer(stream_.Get());
  // A bound stream with stride 0 counts as no stream.
  if (!vb || streamStride_ == 0) {
    sw::Log(sw::LogLevel::kWarning, "Direct3D: draw without a vertex stream");
    return D3DERR_INVALIDCALL;
  }
  const uint64_t vertices = VertexCount(type, primitiveCount);
  // Example: offset 0, start 10, 6 vertices and stride 36 need 576 bytes. The 64-bit sum keeps
  // large counts from wrapping.
  const uint64_t end = streamOffset_ + (uint64_t{startVertex} + vertices) * streamStride_;
  if (vertices && end > vb->store().size()) {
    sw::Log(sw::LogLevel::kWarning, "Direct3D: draw reads past the vertex buffer (%llu > %u bytes)",
                 static_cast<unsigned long long>(end), vb->store().size());
    return D3DERR_INVALIDCALL;
  }
  // The layout is set only when a target binds; otherwise Draw fails on the same BindTarget.
  if (BindTarget(DepthTested())) ApplyVertexLayout(vb->store().name(), streamOffset_, streamStride_);
  return Draw(type, primitiveCount, false, 0, startVertex);
}

HRESULT GlDevice::DrawIndexedPrimitive(D3DPRIMITIVETYPE type, INT baseVertexIndex, UINT,
                                       UINT, UINT startIndex, UINT primitiveCount) {
  GlVertexBuffer* vb = AsGlVertexBuffer(stream_.Get());
  GlIndexBuffer* ib = AsGlIndexBuffer(indices_.Get());
  if (!vb || !ib || streamStride_ == 0) {
    sw::Log(sw::LogLevel::kWarning, "Direct3D: indexed draw without vertex stream or indices");
    return D3DERR_INVALIDCALL;
  }
  const uint64_t count = VertexCount(type, primitiveCount);
  const UINT isize = ib->format() == D3DFMT_INDEX32 ? 4 : 2;
  if ((uint64_t{startIndex} + count) * isize > ib->store().size()) {
    sw::Log(sw::LogLevel::kWarning, "Direct3D: draw reads past the index buffer");
    return D3DERR_INVALIDCALL;
  }
  // Every index must name a vertex inside the buffer.
  const uint64_t available = vb->store().size() > streamOffset_
                                 ? (vb->store().size() - streamOffset_) / streamStride_ : 0;
  IndexCheck& ic = indexCheck_;
  // The scan is cached by buffer, content version, start and count, so repeated draws of unchanged
  // indices skip it.
  if (ic.buffer != ib || ic.version != ib->store().version() || ic.start != startIndex ||
      ic.count != count) {
    const BYTE* mem = ib->store().memory() + static_cast<size_t>(startIndex) * isize;
    // With zero indices the range stays empty (max -1, min INT64_MAX), and the count test below
    // then skips the range check.
    int64_t maxI = -1, minI = INT64_MAX;
    for (uint64_t i = 0; i < count; ++i) {
      uint32_t v;
      if (isize == 2) { uint16_t s; std::memcpy(&s, mem + i * 2, 2); v = s; }
      else std::memcpy(&v, mem + i * 4, 4);
      maxI = std::max<int64_t>(maxI, v);
      minI = std::min<int64_t>(minI, v);
    }
    ic = {ib, ib->store().version(), startIndex, count, minI, maxI};
  }
  const int64_t minIndex = ic.minIndex, maxIndex = ic.maxIndex;
  // Example: base -5 with a smallest index of 3 gives -2 and fails; with 27 vertices available,
  // base 0 and largest index 27 fails too.
  if (count && (baseVertexIndex + minIndex < 0 ||
                static_cast<uint64_t>(baseVertexIndex + maxIndex) >= available)) {
    sw::Log(sw::LogLevel::kWarning, "Direct3D: indices name vertices outside the vertex buffer");
    return D3DERR_INVALIDCALL;
  }
  if (BindTarget(DepthTested())) ApplyVertexLayout(vb->store().name(), streamOffset_, streamStride_);
  return Draw(type, primitiveCount, true, baseVertexIndex, startIndex);
}

HRESULT GlDevice::DrawPrimitiveUP(D3DPRIMITIVETYPE type, UINT primitiveCount, const void* data,
                                  UINT stride) {
  if (!data || stride == 0) return D3DERR_INVALIDCALL;
  const uint64_t vertices = VertexCount(type, primitiveCount);
  // Uploads are capped at 64 MiB. Example: stride 32 allows 2,097,152 vertices.
  if (vertices == 0 || vertices > (64u << 20) / stride) return D3DERR_INVALIDCALL;
  if (!BindTarget(DepthTested())) return D3DERR_INVALIDCALL;
  glBindBuffer(GL_ARRAY_BUFFER, upBuffer_);
  // The data is copied into upBuffer_ at each call, so the caller's memory is no longer needed
  // once glBufferData returns.
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices) * stride, data, GL_STREAM_DRAW);
  // The same buffer name comes back every time, so the layout is marked dirty to force
  // ApplyVertexLayout to issue it again.
  layoutDirty_ = true;
  ApplyVertexLayout(upBuffer_, 0, stride);
  const HRESULT hr = Draw(type, primitiveCount, false, 0, 0);
  // As in Direct3D, the stream is unset afterwards.
  stream_.Reset();
  streamOffset_ = streamStride_ = 0;
  // The next stream draw must set its attributes again, since they still point into upBuffer_.
  layoutDirty_ = true;
  return hr;
}

}  // namespace sw::d3d9
