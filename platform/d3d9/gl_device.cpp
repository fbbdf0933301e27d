// The device's life: making it with its GL objects, ending it, the state table's
// defaults, scenes and the calls that only answer questions about the device.
#include "platform/d3d9/gl_device.h"

#include <SDL2/SDL.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/ui/wingdi.h"
#include "platform/win32/sdl_window.h"
#include "platform/seams.h"

namespace sw::d3d9 {

// Shared by every device. The destructor clears it when it names the ending device, so it never
// points at a dead one.
const void* GlDevice::lastDevice_ = nullptr;

GlDevice* AsGlDevice(IDirect3DDevice9* device) {
  // dynamic_cast gives null for a device of another implementation, so callers can tell ours from
  // a foreign one.
  return device ? dynamic_cast<GlDevice*>(device) : nullptr;
}

GlDevice::GlDevice(std::shared_ptr<GlRuntime> runtime, IDirect3D9* d3d, UINT adapter,
                   SDL_Window* window, const D3DPRESENT_PARAMETERS& params, int unit)
    : runtime_(std::move(runtime)), d3d_(d3d), adapter_(adapter), window_(window),
      hwnd_(HwndFromSdlWindow(window)), params_(params), unit_(unit) {
  if (d3d_) d3d_->AddRef();
  // Resources hold the link and reach the device through it. The destructor nulls link_->device,
  // so the link can outlive the device.
  link_ = std::make_shared<DeviceLink>();
  link_->device = this;
  link_->runtime = runtime_;
  // The GL objects made below belong to the runtime's context, so that context must be current
  // first.
  runtime_->MakeCurrent(nullptr);
  // The vertex array stays bound for the device's life, and ApplyVertexLayout's attribute setup
  // writes into it.
  glGenVertexArrays(1, &vao_);
  glBindVertexArray(vao_);
  glGenFramebuffers(1, &fbo_);
  glGenFramebuffers(1, &readFbo_);
  glGenBuffers(1, &upBuffer_);
  glGenSamplers(kFfpStages, samplers_.data());
  glFrontFace(GL_CCW);
  // The loss seam is armed before the back buffer is made, so it is set up even on a device that
  // later works normally.
  if (const auto loss = sw::seams::DeviceLost()) SimulateDeviceLoss(loss->frame, loss->count);
  // When the back buffer cannot be made, ok() stays false and the state table is never filled.
  if (!MakeBackBuffer(params_)) return;
  ResetStateTable();
}

GlDevice::~GlDevice() {
  if (sw::seams::StatsReport()) link_->memory.Report(unit_);
  SetWindowOwnedByDevice(hwnd_, false);
  runtime_->LetGoOfPicture(window_);
  runtime_->ForgetWindow(window_);
  runtime_->MakeCurrent(nullptr);
  // Bound objects are let go while the context is current and before link_->device is cleared, so
  // their teardown can still reach this device.
  renderTarget_.Reset();
  depth_.Reset();
  for (auto& t : textures_) t.Reset();
  stream_.Reset();
  indices_.Reset();
  backBuffer_ = nullptr;
  backBufferTexture_.Reset();
  autoDepth_.Reset();
  link_->device = nullptr;
  if (vao_) glDeleteVertexArrays(1, &vao_);
  if (fbo_) glDeleteFramebuffers(1, &fbo_);
  if (readFbo_) glDeleteFramebuffers(1, &readFbo_);
  if (upBuffer_) glDeleteBuffers(1, &upBuffer_);
  glDeleteSamplers(kFfpStages, samplers_.data());
  if (lastDevice_ == this) lastDevice_ = nullptr;
  if (d3d_) d3d_->Release();
}

void GlDevice::ResetStateTable() {
  state_.SetDefaults(static_cast<bool>(autoDepth_));
  state_.viewport = {0, 0, params_.BackBufferWidth, params_.BackBufferHeight, 0.0f, 1.0f};
  state_.scissor = {0, 0, static_cast<LONG>(params_.BackBufferWidth),
                    static_cast<LONG>(params_.BackBufferHeight)};
  // The render target and depth point back at the back buffer and the automatic depth surface,
  // which therefore must already exist.
  renderTarget_ = ComPtr<IDirect3DSurface9>::Share(backBuffer_);
  depth_ = ComPtr<IDirect3DSurface9>::Share(autoDepth_.Get());
  for (auto& t : textures_) t.Reset();
  stream_.Reset();
  indices_.Reset();
  streamOffset_ = streamStride_ = 0;
  effect_ = nullptr;
  // Forgetting what GL was last given makes the next draw issue every piece of state again.
  applied_ = Applied{};
  samplerDirty_.fill(true);
  layoutDirty_ = true;
  // A new version makes every program upload its uniforms again at its next draw.
  ++uniformVersion_;
  // A new back buffer starts black with its depth at the far plane.
  Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
}
HRESULT GlDevice::GetDirect3D(IDirect3D9** d3d) {
  if (!d3d || !d3d_) return D3DERR_INVALIDCALL;
  // The caller gets its own reference, as COM getters hand out.
  d3d_->AddRef();
  *d3d = d3d_;
  return D3D_OK;
}

HRESULT GlDevice::GetDeviceCaps(D3DCAPS9* caps) {
  if (!d3d_) return D3DERR_INVALIDCALL;
  return d3d_->GetDeviceCaps(adapter_, D3DDEVTYPE_HAL, caps);
}

HRESULT GlDevice::GetDisplayMode(UINT swapChain, D3DDISPLAYMODE* mode) {
  if (swapChain != 0 || !d3d_) return D3DERR_INVALIDCALL;
  return d3d_->GetAdapterDisplayMode(adapter_, mode);
}

HRESULT GlDevice::BeginScene() {
  // Scenes are only checked for nesting; the draw calls never look at inScene_.
  if (inScene_) return D3DERR_INVALIDCALL;
  inScene_ = true;
  return D3D_OK;
}

HRESULT GlDevice::EndScene() {
  if (!inScene_) return D3DERR_INVALIDCALL;
  inScene_ = false;
  return D3D_OK;
}

void GlDevice::SetEffectProgram(const EffectProgram* program) { effect_ = program; }

void GlDevice::MakeCurrent() { runtime_->MakeCurrentAny(); }

FfpProgramCache& GlDevice::programs() { return runtime_->programs(); }

GLuint GlDevice::GlTextureOf(IDirect3DBaseTexture9* texture) {
  GlTexture* t = AsGlTexture(texture);
  if (!t) return 0;
  // The back buffer's picture may be living in the window. It is copied into the texture first, so
  // a sample reads the latest frame.
  if (t->isBackBuffer() && t->link()->device) t->link()->device->MoveBackBufferToTexture();
  // A render target sampled before it was drawn into reads its new storage.
  if (!t->MakeStorage()) return 0;
  return t->name();
}

}  // namespace sw::d3d9
