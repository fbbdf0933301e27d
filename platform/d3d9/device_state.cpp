/*
 * Maps transform states to storage slots and fills a DeviceState with Direct3D's default values.
 * DefaultRenderState answers one render state at a time. SetDefaults runs every index of the
 * render table through it, then resets the texture stages, samplers, transforms, material and
 * lights in place.
 */
#include "platform/d3d9/device_state.h"

namespace sw::d3d9 {

// VIEW and PROJECTION keep their own enum values (2 and 3) as slots. TEXTURE0-7 take slots 4-11;
// for example, TEXTURE3 gives 3 + 4 = 7. State 256 goes to kWorldSlot. Slots 0, 1 and 12-23 are
// never returned, and any other state gives -1 so the caller can skip it.
int TransformSlot(D3DTRANSFORMSTATETYPE state) {
  const DWORD s = state;
  if (s == D3DTS_VIEW || s == D3DTS_PROJECTION) return static_cast<int>(s);
  if (s >= D3DTS_TEXTURE0 && s <= D3DTS_TEXTURE7) return static_cast<int>(s - D3DTS_TEXTURE0 + 4);
  if (s == 256) return kWorldSlot;
  return -1;
}

// Float-valued states are returned as bit patterns through FloatBits; for example, FOGEND gives
// FloatBits(1.0f) = 0x3F800000. Any state not listed, including unused indices, falls through to
// 0.
DWORD DefaultRenderState(DWORD state, bool autoDepth) {
  switch (state) {
    // Depth testing starts on only when autoDepth is set.
    case D3DRS_ZENABLE: return autoDepth ? D3DZB_TRUE : D3DZB_FALSE;
    case D3DRS_FILLMODE: return D3DFILL_SOLID;
    case D3DRS_SHADEMODE: return D3DSHADE_GOURAUD;
    case D3DRS_ZWRITEENABLE: return TRUE;
    case D3DRS_LASTPIXEL: return TRUE;
    case D3DRS_SRCBLEND: return D3DBLEND_ONE;
    case D3DRS_DESTBLEND: return D3DBLEND_ZERO;
    case D3DRS_CULLMODE: return D3DCULL_CCW;
    case D3DRS_ZFUNC: return D3DCMP_LESSEQUAL;
    case D3DRS_ALPHAFUNC: return D3DCMP_ALWAYS;
    case D3DRS_FOGEND: return FloatBits(1.0f);
    case D3DRS_FOGDENSITY: return FloatBits(1.0f);
    case D3DRS_STENCILFAIL: case D3DRS_STENCILZFAIL: case D3DRS_STENCILPASS: return 1;  // KEEP
    case D3DRS_STENCILFUNC: return D3DCMP_ALWAYS;
    case D3DRS_STENCILMASK: case D3DRS_STENCILWRITEMASK: return 0xFFFFFFFF;
    case D3DRS_TEXTUREFACTOR: return 0xFFFFFFFF;
    case D3DRS_CLIPPING: return TRUE;
    case D3DRS_LIGHTING: return TRUE;
    case D3DRS_COLORVERTEX: return TRUE;
    case D3DRS_LOCALVIEWER: return TRUE;
    case D3DRS_DIFFUSEMATERIALSOURCE: return D3DMCS_COLOR1;
    case D3DRS_SPECULARMATERIALSOURCE: return D3DMCS_COLOR2;
    case D3DRS_POINTSIZE: return FloatBits(1.0f);
    case D3DRS_POINTSIZE_MIN: return FloatBits(1.0f);
    case D3DRS_POINTSCALE_A: return FloatBits(1.0f);
    case D3DRS_MULTISAMPLEANTIALIAS: return TRUE;
    case D3DRS_MULTISAMPLEMASK: return 0xFFFFFFFF;
    case D3DRS_POINTSIZE_MAX: return FloatBits(64.0f);
    case D3DRS_COLORWRITEENABLE: return 0xF;
    case D3DRS_BLENDOP: return D3DBLENDOP_ADD;
    case 172: return 3;  // POSITIONDEGREE cubic
    case 173: return 1;  // NORMALDEGREE linear
    case 178: case 179: return FloatBits(1.0f);  // tessellation levels
    case 182: return FloatBits(1.0f);            // ADAPTIVETESS_Z
    case 186: case 187: case 188: return 1;      // CCW stencil ops KEEP
    case 189: return D3DCMP_ALWAYS;
    case 190: case 191: case 192: return 0xF;  // COLORWRITEENABLE1-3
    case D3DRS_BLENDFACTOR: return 0xFFFFFFFF;
    case D3DRS_SRCBLENDALPHA: return D3DBLEND_ONE;
    case D3DRS_DESTBLENDALPHA: return D3DBLEND_ZERO;
    case D3DRS_BLENDOPALPHA: return D3DBLENDOP_ADD;
    default: return 0;
  }
}

void DeviceState::SetDefaults(bool autoDepth) {
  // Every index from 0 up to the table size is filled, including indices that name no state; those
  // get 0 from the default case.
  for (DWORD i = 0; i < render.size(); ++i) render[i] = DefaultRenderState(i, autoDepth);
  for (DWORD s = 0; s < kStages; ++s) {
    auto& t = stage[s];
    t.fill(0);
    // Only stage 0 starts enabled: it modulates texture by diffuse colour and takes texture alpha.
    // Every later stage starts disabled, so the combiner chain ends after stage 0.
    t[D3DTSS_COLOROP] = s == 0 ? D3DTOP_MODULATE : D3DTOP_DISABLE;
    t[D3DTSS_ALPHAOP] = s == 0 ? D3DTOP_SELECTARG1 : D3DTOP_DISABLE;
    t[D3DTSS_COLORARG1] = D3DTA_TEXTURE;
    t[D3DTSS_COLORARG2] = D3DTA_CURRENT;
    t[D3DTSS_ALPHAARG1] = D3DTA_TEXTURE;
    t[D3DTSS_ALPHAARG2] = D3DTA_CURRENT;
    // Each stage reads the texture-coordinate set with its own number.
    t[D3DTSS_TEXCOORDINDEX] = s;
    t[D3DTSS_COLORARG0] = D3DTA_CURRENT;
    t[D3DTSS_ALPHAARG0] = D3DTA_CURRENT;
    t[D3DTSS_RESULTARG] = D3DTA_CURRENT;
  }
  // Every sampler starts wrapping on all three axes, with point filtering and no mipmapping; the
  // other sampler states stay 0.
  for (auto& s : sampler) {
    s.fill(0);
    s[D3DSAMP_ADDRESSU] = s[D3DSAMP_ADDRESSV] = s[D3DSAMP_ADDRESSW] = D3DTADDRESS_WRAP;
    s[D3DSAMP_MAGFILTER] = s[D3DSAMP_MINFILTER] = D3DTEXF_POINT;
    s[D3DSAMP_MIPFILTER] = D3DTEXF_NONE;
    s[D3DSAMP_MAXANISOTROPY] = 1;
  }
  // All 25 slots become identity, including the slots TransformSlot never returns.
  for (auto& m : transform) {
    m = D3DMATRIX{};
    m._11 = m._22 = m._33 = m._44 = 1.0f;
  }
  material = D3DMATERIAL9{};
  // Each light starts as a white directional light along +z and is disabled below, so a light
  // enabled before it is set still has a non-zero direction.
  for (auto& l : light) {
    l = D3DLIGHT9{};
    l.Type = D3DLIGHT_DIRECTIONAL;
    l.Diffuse = {1, 1, 1, 0};
    l.Direction = {0, 0, 1};
  }
  lightEnabled.fill(FALSE);
  // Viewport and scissor are not changed here.
  fvf = 0;
}

}  // namespace sw::d3d9
