// The device's state calls: transforms, viewport, material and lights, render, stage and
// sampler states, the stream and indices, and saving and restoring all of it. Setting a
// state only records it and marks what it makes stale; the draws apply it.
#include <array>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/d3d9/gl_device.h"
#include "platform/log.h"

namespace sw::d3d9 {

namespace {

// One DeviceState set to its defaults, made on first use and kept. The stage and sampler setters
// compare against it to decide whether a value needs reporting.
const DeviceState& Defaults() {
  static const DeviceState d = [] {
    DeviceState s;
    s.SetDefaults(false);
    return s;
  }();
  return d;
}

// What each render state drives, in one place. The draws read a state into the shader
// key (BuildKey), a uniform (UploadUniforms; a change makes the uniforms stale) or fixed
// GL state (ApplyFixedState, filtered against what GL last got); kGlAsIs states need
// nothing as GL already behaves so. Any other state is kept and reported once when set
// to a value other than its default. Emulating one more state: give it its use here and
// read it where that use says.
enum RenderStateUse : uint8_t {
  // Zero, the value every state missing from the table gets.
  kNotEmulated = 0,
  // The uses are separate bits, so a row can combine them, as D3DRS_POINTSPRITEENABLE does with
  // kKey | kFixed, which is 5.
  kKey = 1,
  kUniform = 2,
  kFixed = 4,
  kGlAsIs = 8,
};

struct RenderStateRow {
  D3DRENDERSTATETYPE state;
  uint8_t use;
};

// A state listed twice would keep only its last row's use, since RenderStateUses writes the rows
// in order.
constexpr RenderStateRow kRenderStateTable[] = {
    {D3DRS_ZENABLE, kFixed},  // not D3DZB_USEW
    {D3DRS_ZWRITEENABLE, kFixed},
    {D3DRS_ZFUNC, kFixed},
    {D3DRS_ALPHABLENDENABLE, kFixed},
    {D3DRS_SRCBLEND, kFixed},
    {D3DRS_DESTBLEND, kFixed},
    {D3DRS_BLENDOP, kFixed},
    {D3DRS_SEPARATEALPHABLENDENABLE, kFixed},
    {D3DRS_SRCBLENDALPHA, kFixed},
    {D3DRS_DESTBLENDALPHA, kFixed},
    {D3DRS_BLENDOPALPHA, kFixed},
    {D3DRS_BLENDFACTOR, kFixed},
    {D3DRS_CULLMODE, kFixed},
    {D3DRS_COLORWRITEENABLE, kFixed},
    {D3DRS_SCISSORTESTENABLE, kFixed},
    {D3DRS_LIGHTING, kKey},
    {D3DRS_SPECULARENABLE, kKey},
    {D3DRS_LOCALVIEWER, kKey},
    {D3DRS_NORMALIZENORMALS, kKey},
    {D3DRS_COLORVERTEX, kKey},
    {D3DRS_DIFFUSEMATERIALSOURCE, kKey},
    {D3DRS_SPECULARMATERIALSOURCE, kKey},
    {D3DRS_AMBIENTMATERIALSOURCE, kKey},
    {D3DRS_EMISSIVEMATERIALSOURCE, kKey},
    {D3DRS_ALPHATESTENABLE, kKey},
    {D3DRS_ALPHAFUNC, kKey},
    {D3DRS_ALPHAREF, kUniform},
    {D3DRS_AMBIENT, kUniform},
    {D3DRS_TEXTUREFACTOR, kUniform},
    {D3DRS_POINTSIZE, kUniform},
    {D3DRS_POINTSPRITEENABLE, kKey | kFixed},  // key: sprite coordinates; GL: point size
    {D3DRS_DITHERENABLE, kGlAsIs},
    {D3DRS_CLIPPING, kGlAsIs},
    {D3DRS_LASTPIXEL, kGlAsIs},
    {D3DRS_MULTISAMPLEANTIALIAS, kGlAsIs},
};

// The table by state number.
const std::array<uint8_t, D3D_RENDERSTATE_COUNT>& RenderStateUses() {
  // Built on first call; every entry starts at 0, so states absent from kRenderStateTable read as
  // kNotEmulated.
  static const auto uses = [] {
    std::array<uint8_t, D3D_RENDERSTATE_COUNT> u{};
    for (const RenderStateRow& row : kRenderStateTable) u[row.state] = row.use;
    return u;
  }();
  return uses;
}

// Stages from kFfpStages on are never emulated. Below that, the states from D3DTSS_COLOROP through
// D3DTSS_TEXCOORDINDEX and three more count.
bool EmulatedStageState(DWORD stage, DWORD t) {
  if (stage >= kFfpStages) return false;
  return (t >= D3DTSS_COLOROP && t <= D3DTSS_TEXCOORDINDEX) || t == D3DTSS_BUMPENVLSCALE ||
         t == D3DTSS_BUMPENVLOFFSET || t == D3DTSS_TEXTURETRANSFORMFLAGS;
}

// Only the address, border colour, filter, LOD bias and anisotropy states of samplers below
// kStages count as emulated.
bool EmulatedSamplerState(DWORD sampler, DWORD t) {
  if (sampler >= kStages) return false;
  return t == D3DSAMP_ADDRESSU || t == D3DSAMP_ADDRESSV || t == D3DSAMP_ADDRESSW ||
         t == D3DSAMP_BORDERCOLOR || t == D3DSAMP_MAGFILTER || t == D3DSAMP_MINFILTER ||
         t == D3DSAMP_MIPFILTER || t == D3DSAMP_MIPMAPLODBIAS || t == D3DSAMP_MAXANISOTROPY;
}
}  // namespace

// Logs a warning only; the callers keep per-state reported flags so that each is logged at most
// once.
void GlDevice::ReportState(const std::string& what, DWORD value) {
  sw::Log(sw::LogLevel::kWarning, "Direct3D: %s set to 0x%X is not emulated", what.c_str(),
               static_cast<unsigned>(value));
}

HRESULT GlDevice::SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix) {
  const int slot = TransformSlot(state);
  if (!matrix || slot < 0) return D3DERR_INVALIDCALL;
  // An identical matrix returns early, so uniformVersion_ is not bumped and the uniforms are not
  // made stale.
  if (std::memcmp(&state_.transform[slot], matrix, sizeof *matrix) == 0) return D3D_OK;
  state_.transform[slot] = *matrix;
  ++uniformVersion_;
  return D3D_OK;
}

HRESULT GlDevice::GetTransform(D3DTRANSFORMSTATETYPE state, D3DMATRIX* matrix) {
  const int slot = TransformSlot(state);
  if (!matrix || slot < 0) return D3DERR_INVALIDCALL;
  *matrix = state_.transform[slot];
  return D3D_OK;
}

HRESULT GlDevice::SetViewport(const D3DVIEWPORT9* viewport) {
  if (!viewport) return D3DERR_INVALIDCALL;
  GlSurface* rt = AsGlSurface(renderTarget_.Get());
  // With a render target set, the viewport must be non-empty and lie inside it. For a 640x480
  // target, X 600 with Width 100 reaches 700 and is refused. Without a target any viewport is
  // taken.
  if (rt && (viewport->X + viewport->Width > rt->width() ||
             viewport->Y + viewport->Height > rt->height() || viewport->Width == 0 ||
             viewport->Height == 0))
    return D3DERR_INVALIDCALL;
  state_.viewport = *viewport;
  ++uniformVersion_;
  return D3D_OK;
}

HRESULT GlDevice::GetViewport(D3DVIEWPORT9* viewport) {
  if (!viewport) return D3DERR_INVALIDCALL;
  *viewport = state_.viewport;
  return D3D_OK;
}

HRESULT GlDevice::SetScissorRect(const RECT* rect) {
  // Negative corners and inverted rectangles are refused; an empty rectangle, with right equal to
  // left, passes.
  if (!rect || rect->left < 0 || rect->top < 0 || rect->right < rect->left ||
      rect->bottom < rect->top)
    return D3DERR_INVALIDCALL;
  // No larger than the render target.
  GlSurface* rt = AsGlSurface(renderTarget_.Get());
  if (rt && (rect->right > static_cast<LONG>(rt->width()) ||
             rect->bottom > static_cast<LONG>(rt->height())))
    return D3DERR_INVALIDCALL;
  // The scissor feeds no uniform, so uniformVersion_ stays as it is.
  state_.scissor = *rect;
  return D3D_OK;
}

HRESULT GlDevice::GetScissorRect(RECT* rect) {
  if (!rect) return D3DERR_INVALIDCALL;
  *rect = state_.scissor;
  return D3D_OK;
}

HRESULT GlDevice::SetMaterial(const D3DMATERIAL9* material) {
  if (!material) return D3DERR_INVALIDCALL;
  state_.material = *material;
  ++uniformVersion_;
  return D3D_OK;
}

HRESULT GlDevice::GetMaterial(D3DMATERIAL9* material) {
  if (!material) return D3DERR_INVALIDCALL;
  *material = state_.material;
  return D3D_OK;
}

HRESULT GlDevice::SetLight(DWORD index, const D3DLIGHT9* light) {
  if (!light || index >= kLights) return D3DERR_INVALIDCALL;
  // A light type other than directional is reported only for light 0, once. The reportedLight_
  // flags of the other indices serve LightEnable.
  if (light->Type != D3DLIGHT_DIRECTIONAL && index == 0 && !reportedLight_[index]) {
    reportedLight_[index] = true;
    ReportState("type of light " + std::to_string(index), light->Type);
  }
  state_.light[index] = *light;
  ++uniformVersion_;
  return D3D_OK;
}

HRESULT GlDevice::GetLight(DWORD index, D3DLIGHT9* light) {
  if (!light || index >= kLights) return D3DERR_INVALIDCALL;
  *light = state_.light[index];
  return D3D_OK;
}

HRESULT GlDevice::LightEnable(DWORD index, BOOL enable) {
  if (index >= kLights) return D3DERR_INVALIDCALL;
  // Enabling any light above 0 is reported once per index; disabling one or enabling light 0 is
  // not.
  if (index > 0 && enable && !reportedLight_[index]) {
    reportedLight_[index] = true;
    ReportState("light " + std::to_string(index), 1);
  }
  // Any nonzero BOOL is stored as TRUE, so GetLightEnable yields only TRUE or FALSE.
  state_.lightEnabled[index] = enable ? TRUE : FALSE;
  ++uniformVersion_;
  return D3D_OK;
}

HRESULT GlDevice::GetLightEnable(DWORD index, BOOL* enable) {
  if (!enable || index >= kLights) return D3DERR_INVALIDCALL;
  *enable = state_.lightEnabled[index];
  return D3D_OK;
}

HRESULT GlDevice::SetRenderState(D3DRENDERSTATETYPE state, DWORD value) {
  if (state >= D3D_RENDERSTATE_COUNT) return D3DERR_INVALIDCALL;
  DWORD& slot = state_.render[state];
  // A value already held returns here, before any staleness or report.
  if (slot == value) return D3D_OK;
  slot = value;
  const uint8_t use = RenderStateUses()[state];
  if (use & kUniform) ++uniformVersion_;
  // D3DRS_ZENABLE is in the table, yet its D3DZB_USEW value counts as not emulated.
  const bool emulated = use != kNotEmulated && !(state == D3DRS_ZENABLE && value == D3DZB_USEW);
  // Reported only when the value differs from the default for this device's autoDepth_ and the
  // state was not reported before. A state absent from the table, set to a non-default value, logs
  // once, and later sets stay silent.
  if (!emulated && value != DefaultRenderState(state, static_cast<bool>(autoDepth_)) &&
      !reportedRender_[state]) {
    reportedRender_[state] = true;
    ReportState("render state " + std::to_string(state), value);
  }
  return D3D_OK;
}

HRESULT GlDevice::GetRenderState(D3DRENDERSTATETYPE state, DWORD* value) {
  if (!value || state >= D3D_RENDERSTATE_COUNT) return D3DERR_INVALIDCALL;
  *value = state_.render[state];
  return D3D_OK;
}

HRESULT GlDevice::GetTexture(DWORD stage, IDirect3DBaseTexture9** texture) {
  if (!texture || stage >= kStages) return D3DERR_INVALIDCALL;
  *texture = textures_[stage].Get();
  // The caller receives its own reference and must release it; an empty stage gives null.
  if (*texture) (*texture)->AddRef();
  return D3D_OK;
}

HRESULT GlDevice::SetTexture(DWORD stage, IDirect3DBaseTexture9* texture) {
  if (stage >= kStages) return D3DERR_INVALIDCALL;
  if (textures_[stage].Get() == texture) return D3D_OK;
  textures_[stage] = ComPtr<IDirect3DBaseTexture9>::Share(texture);
  return D3D_OK;
}

HRESULT GlDevice::GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD* value) {
  if (!value || stage >= kStages || type >= D3D_TEXTURESTAGESTATE_COUNT) return D3DERR_INVALIDCALL;
  *value = state_.stage[stage][type];
  return D3D_OK;
}

HRESULT GlDevice::SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value) {
  if (stage >= kStages || type >= D3D_TEXTURESTAGESTATE_COUNT) return D3DERR_INVALIDCALL;
  DWORD& slot = state_.stage[stage][type];
  if (slot == value) return D3D_OK;
  slot = value;
  // The bump-environment matrix entries feed uniforms, so changing one makes the uniforms stale.
  if (type >= D3DTSS_BUMPENVMAT00 && type <= D3DTSS_BUMPENVMAT11) ++uniformVersion_;
  const DeviceState& defaults = Defaults();
  // Even an emulated stage state is reported for values it cannot do: the projected flag in the
  // texture transform flags, or a coordinate generation mode in the index's high 16 bits other
  // than none, camera-space position or camera-space normal, such as
  // D3DTSS_TCI_CAMERASPACEREFLECTIONVECTOR.
  const bool unsupportedValue =
      (type == D3DTSS_TEXTURETRANSFORMFLAGS && (value & D3DTTFF_PROJECTED)) ||
      (type == D3DTSS_TEXCOORDINDEX && (value >> 16) != 0 &&
       (value >> 16) != (D3DTSS_TCI_CAMERASPACEPOSITION >> 16) &&
       (value >> 16) != (D3DTSS_TCI_CAMERASPACENORMAL >> 16));
  // A value equal to the default is never reported, whatever the state.
  if ((!EmulatedStageState(stage, type) || unsupportedValue) &&
      value != defaults.stage[stage][type] && !reportedStage_[stage][type]) {
    reportedStage_[stage][type] = true;
    ReportState("texture stage " + std::to_string(stage) + " state " + std::to_string(type), value);
  }
  return D3D_OK;
}

HRESULT GlDevice::GetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD* value) {
  if (!value || sampler >= kSamplers || type >= D3D_SAMPLERSTATE_COUNT) return D3DERR_INVALIDCALL;
  *value = state_.sampler[sampler][type];
  return D3D_OK;
}

HRESULT GlDevice::SetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD value) {
  if (sampler >= kSamplers || type >= D3D_SAMPLERSTATE_COUNT) return D3DERR_INVALIDCALL;
  DWORD& slot = state_.sampler[sampler][type];
  if (slot == value) return D3D_OK;
  slot = value;
  // Only samplers of the fixed-function stages are marked for the draws to apply again.
  if (sampler < kFfpStages) samplerDirty_[sampler] = true;
  const DeviceState& defaults = Defaults();
  if ((!EmulatedSamplerState(sampler, type) || sampler >= kFfpStages) &&
      value != defaults.sampler[sampler][type] && !reportedSampler_[sampler][type]) {
    // Samplers past the emulated stages only matter to effects, which set their own.
    if (sampler >= kFfpStages && EmulatedSamplerState(sampler, type)) return D3D_OK;
    reportedSampler_[sampler][type] = true;
    ReportState("sampler " + std::to_string(sampler) + " state " + std::to_string(type), value);
  }
  return D3D_OK;
}

HRESULT GlDevice::SetFVF(DWORD fvf) {
  if (state_.fvf != fvf) {
    state_.fvf = fvf;
    layoutDirty_ = true;
  }
  return D3D_OK;
}

HRESULT GlDevice::GetFVF(DWORD* fvf) {
  if (!fvf) return D3DERR_INVALIDCALL;
  *fvf = state_.fvf;
  return D3D_OK;
}

HRESULT GlDevice::SetVertexShader(IDirect3DVertexShader9* shader) {
  // Only the fixed-function vertex stage exists; shaders come from effects.
  return shader ? D3DERR_INVALIDCALL : D3D_OK;
}

HRESULT GlDevice::GetVertexShader(IDirect3DVertexShader9** shader) {
  if (!shader) return D3DERR_INVALIDCALL;
  *shader = nullptr;
  return D3D_OK;
}

HRESULT GlDevice::SetPixelShader(IDirect3DPixelShader9* shader) {
  // As with vertex shaders, only null is accepted.
  return shader ? D3DERR_INVALIDCALL : D3D_OK;
}

HRESULT GlDevice::GetPixelShader(IDirect3DPixelShader9** shader) {
  if (!shader) return D3DERR_INVALIDCALL;
  *shader = nullptr;
  return D3D_OK;
}

HRESULT GlDevice::SetStreamSource(UINT stream, IDirect3DVertexBuffer9* buffer, UINT offset,
                                  UINT stride) {
  // Only stream 0 is kept; the other streams accept only null.
  if (stream != 0) return buffer ? D3DERR_INVALIDCALL : D3D_OK;
  if (buffer && !AsGlVertexBuffer(buffer)) return D3DERR_INVALIDCALL;
  // The reference changes only with the buffer. Offset and stride are always stored and the layout
  // is marked dirty on every call, even an unchanged one.
  if (stream_.Get() != buffer) stream_ = ComPtr<IDirect3DVertexBuffer9>::Share(buffer);
  streamOffset_ = offset;
  streamStride_ = stride;
  layoutDirty_ = true;
  return D3D_OK;
}

HRESULT GlDevice::GetStreamSource(UINT stream, IDirect3DVertexBuffer9** buffer, UINT* offset,
                                  UINT* stride) {
  if (!buffer || stream != 0) return D3DERR_INVALIDCALL;
  *buffer = stream_.Get();
  if (*buffer) (*buffer)->AddRef();
  if (offset) *offset = streamOffset_;
  if (stride) *stride = streamStride_;
  return D3D_OK;
}

HRESULT GlDevice::SetIndices(IDirect3DIndexBuffer9* buffer) {
  // A buffer for which AsGlIndexBuffer gives null is refused; null itself unbinds.
  if (buffer && !AsGlIndexBuffer(buffer)) return D3DERR_INVALIDCALL;
  if (indices_.Get() != buffer) indices_ = ComPtr<IDirect3DIndexBuffer9>::Share(buffer);
  return D3D_OK;
}

HRESULT GlDevice::GetIndices(IDirect3DIndexBuffer9** buffer) {
  if (!buffer) return D3DERR_INVALIDCALL;
  *buffer = indices_.Get();
  if (*buffer) (*buffer)->AddRef();
  return D3D_OK;
}

// Copies state_ and the texture, stream and index pointers, to be handed back to RestoreState.
SavedDeviceState GlDevice::SaveState() const {
  SavedDeviceState s;
  s.state = state_;
  s.textures = textures_;
  s.stream = stream_;
  s.streamOffset = streamOffset_;
  s.streamStride = streamStride_;
  s.indices = indices_;
  return s;
}

void GlDevice::RestoreState(const SavedDeviceState& s) {
  // Render, stage and sampler states go through their setters, so unchanged values are skipped and
  // changed ones are reported and marked stale as a direct set would be.
  for (DWORD i = 0; i < D3D_RENDERSTATE_COUNT; ++i)
    SetRenderState(static_cast<D3DRENDERSTATETYPE>(i), s.state.render[i]);
  for (DWORD st = 0; st < kStages; ++st) {
    for (DWORD t = 0; t < D3D_TEXTURESTAGESTATE_COUNT; ++t)
      SetTextureStageState(st, static_cast<D3DTEXTURESTAGESTATETYPE>(t), s.state.stage[st][t]);
    SetTexture(st, s.textures[st].Get());
  }
  for (DWORD sm = 0; sm < kSamplers; ++sm)
    for (DWORD t = 0; t < D3D_SAMPLERSTATE_COUNT; ++t)
      SetSamplerState(sm, static_cast<D3DSAMPLERSTATETYPE>(t), s.state.sampler[sm][t]);
  // These are assigned directly, without the viewport's and scissor's checks against the current
  // target. The single uniformVersion_ bump at the end covers them.
  state_.transform = s.state.transform;
  state_.material = s.state.material;
  state_.light = s.state.light;
  state_.lightEnabled = s.state.lightEnabled;
  state_.viewport = s.state.viewport;
  state_.scissor = s.state.scissor;
  SetFVF(s.state.fvf);
  // Always stream 0, which also marks the vertex layout dirty.
  SetStreamSource(0, s.stream.Get(), s.streamOffset, s.streamStride);
  SetIndices(s.indices.Get());
  ++uniformVersion_;
}

}  // namespace sw::d3d9
