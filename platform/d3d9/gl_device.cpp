#include "platform/d3d9/gl_device.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "platform/d3d9/png_writer.h"
#include "platform/ui/wingdi.h"
#include "platform/win32/sdl_window.h"

namespace sw::d3d9 {

namespace {

// The device whose view of the GL state is current; another device drawing in between
// makes a device forget what it last gave GL.
const void* g_lastDevice = nullptr;

D3DMATRIX Multiply(const D3DMATRIX& a, const D3DMATRIX& b) {
  D3DMATRIX r;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j)
      r.m[i][j] = a.m[i][0] * b.m[0][j] + a.m[i][1] * b.m[1][j] + a.m[i][2] * b.m[2][j] +
                  a.m[i][3] * b.m[3][j];
  return r;
}

void ColorToFloats(D3DCOLOR c, float out[4]) {
  out[0] = ((c >> 16) & 0xFF) / 255.0f;
  out[1] = ((c >> 8) & 0xFF) / 255.0f;
  out[2] = (c & 0xFF) / 255.0f;
  out[3] = ((c >> 24) & 0xFF) / 255.0f;
}

GLenum GlBlend(DWORD b, bool alphaSide) {
  switch (b) {
    case D3DBLEND_ZERO: return GL_ZERO;
    case D3DBLEND_ONE: return GL_ONE;
    case D3DBLEND_SRCCOLOR: return alphaSide ? GL_SRC_ALPHA : GL_SRC_COLOR;
    case D3DBLEND_INVSRCCOLOR: return alphaSide ? GL_ONE_MINUS_SRC_ALPHA : GL_ONE_MINUS_SRC_COLOR;
    case D3DBLEND_SRCALPHA: return GL_SRC_ALPHA;
    case D3DBLEND_INVSRCALPHA: return GL_ONE_MINUS_SRC_ALPHA;
    case D3DBLEND_DESTALPHA: return GL_DST_ALPHA;
    case D3DBLEND_INVDESTALPHA: return GL_ONE_MINUS_DST_ALPHA;
    case D3DBLEND_DESTCOLOR: return alphaSide ? GL_DST_ALPHA : GL_DST_COLOR;
    case D3DBLEND_INVDESTCOLOR: return alphaSide ? GL_ONE_MINUS_DST_ALPHA : GL_ONE_MINUS_DST_COLOR;
    case D3DBLEND_SRCALPHASAT: return GL_SRC_ALPHA_SATURATE;
    case D3DBLEND_BLENDFACTOR: return GL_CONSTANT_COLOR;
    case D3DBLEND_INVBLENDFACTOR: return GL_ONE_MINUS_CONSTANT_COLOR;
    default: return GL_ONE;
  }
}

GLenum GlBlendOp(DWORD op) {
  switch (op) {
    case D3DBLENDOP_SUBTRACT: return GL_FUNC_SUBTRACT;
    case D3DBLENDOP_REVSUBTRACT: return GL_FUNC_REVERSE_SUBTRACT;
    case D3DBLENDOP_MIN: return GL_MIN;
    case D3DBLENDOP_MAX: return GL_MAX;
    default: return GL_FUNC_ADD;
  }
}

GLenum GlCompare(DWORD f) {
  switch (f) {
    case D3DCMP_NEVER: return GL_NEVER;
    case D3DCMP_LESS: return GL_LESS;
    case D3DCMP_EQUAL: return GL_EQUAL;
    case D3DCMP_LESSEQUAL: return GL_LEQUAL;
    case D3DCMP_GREATER: return GL_GREATER;
    case D3DCMP_NOTEQUAL: return GL_NOTEQUAL;
    case D3DCMP_GREATEREQUAL: return GL_GEQUAL;
    default: return GL_ALWAYS;
  }
}

GLint GlAddress(DWORD a) {
  switch (a) {
    case D3DTADDRESS_MIRROR: return GL_MIRRORED_REPEAT;
    case D3DTADDRESS_CLAMP: return GL_CLAMP_TO_EDGE;
    case D3DTADDRESS_BORDER: return GL_CLAMP_TO_BORDER;
    case D3DTADDRESS_MIRRORONCE: return GL_MIRRORED_REPEAT;
    default: return GL_REPEAT;
  }
}

// Vertex layout of an FVF code.
struct FvfLayout {
  UINT positionSize = 0;  // floats
  bool rhw = false;
  int normal = -1, diffuse = -1, specular = -1;
  int tex[8] = {-1, -1, -1, -1, -1, -1, -1, -1};
  int texSize[8] = {};
  UINT texCount = 0;
  UINT stride = 0;
};

FvfLayout LayoutOf(DWORD fvf) {
  FvfLayout l;
  UINT off = 0;
  switch (fvf & D3DFVF_POSITION_MASK) {
    case D3DFVF_XYZ: l.positionSize = 3; off = 12; break;
    case D3DFVF_XYZRHW: l.positionSize = 4; l.rhw = true; off = 16; break;
    case D3DFVF_XYZW: l.positionSize = 4; off = 16; break;
    case 0: break;
    default:  // XYZB1..5: blend weights follow the position
      l.positionSize = 3;
      off = 12 + 4 * (((fvf & D3DFVF_POSITION_MASK) - D3DFVF_XYZRHW) / 2);
      break;
  }
  if (fvf & D3DFVF_NORMAL) { l.normal = static_cast<int>(off); off += 12; }
  if (fvf & D3DFVF_PSIZE) off += 4;
  if (fvf & D3DFVF_DIFFUSE) { l.diffuse = static_cast<int>(off); off += 4; }
  if (fvf & D3DFVF_SPECULAR) { l.specular = static_cast<int>(off); off += 4; }
  l.texCount = std::min<UINT>((fvf & D3DFVF_TEXCOUNT_MASK) >> D3DFVF_TEXCOUNT_SHIFT, 8);
  for (UINT i = 0; i < l.texCount; ++i) {
    static const int kSizes[4] = {2, 3, 4, 1};
    l.texSize[i] = kSizes[(fvf >> (16 + 2 * i)) & 3];
    l.tex[i] = static_cast<int>(off);
    off += 4 * static_cast<UINT>(l.texSize[i]);
  }
  l.stride = off;
  return l;
}

uint64_t VertexCount(D3DPRIMITIVETYPE type, uint64_t prims) {
  switch (type) {
    case D3DPT_POINTLIST: return prims;
    case D3DPT_LINELIST: return prims * 2;
    case D3DPT_LINESTRIP: return prims + 1;
    case D3DPT_TRIANGLELIST: return prims * 3;
    case D3DPT_TRIANGLESTRIP:
    case D3DPT_TRIANGLEFAN: return prims + 2;
    default: return 0;
  }
}

GLenum GlMode(D3DPRIMITIVETYPE type) {
  switch (type) {
    case D3DPT_POINTLIST: return GL_POINTS;
    case D3DPT_LINELIST: return GL_LINES;
    case D3DPT_LINESTRIP: return GL_LINE_STRIP;
    case D3DPT_TRIANGLELIST: return GL_TRIANGLES;
    case D3DPT_TRIANGLESTRIP: return GL_TRIANGLE_STRIP;
    default: return GL_TRIANGLE_FAN;
  }
}

const DeviceState& Defaults() {
  static const DeviceState d = [] {
    DeviceState s;
    s.SetDefaults(false);
    return s;
  }();
  return d;
}

bool EmulatedRenderState(DWORD s) {
  switch (s) {
    case D3DRS_ZENABLE: case D3DRS_ZWRITEENABLE: case D3DRS_ZFUNC: case D3DRS_LIGHTING:
    case D3DRS_SPECULARENABLE: case D3DRS_AMBIENT: case D3DRS_DITHERENABLE:
    case D3DRS_ALPHABLENDENABLE: case D3DRS_SRCBLEND: case D3DRS_DESTBLEND: case D3DRS_CULLMODE:
    case D3DRS_TEXTUREFACTOR: case D3DRS_POINTSPRITEENABLE: case D3DRS_POINTSIZE:
    case D3DRS_BLENDOP: case D3DRS_SEPARATEALPHABLENDENABLE: case D3DRS_SRCBLENDALPHA:
    case D3DRS_DESTBLENDALPHA: case D3DRS_BLENDOPALPHA: case D3DRS_COLORVERTEX:
    case D3DRS_DIFFUSEMATERIALSOURCE: case D3DRS_SPECULARMATERIALSOURCE:
    case D3DRS_AMBIENTMATERIALSOURCE: case D3DRS_EMISSIVEMATERIALSOURCE:
    case D3DRS_LOCALVIEWER: case D3DRS_NORMALIZENORMALS: case D3DRS_ALPHATESTENABLE:
    case D3DRS_ALPHAREF: case D3DRS_ALPHAFUNC: case D3DRS_COLORWRITEENABLE: case D3DRS_CLIPPING:
    case D3DRS_LASTPIXEL: case D3DRS_MULTISAMPLEANTIALIAS:
      return true;
    default:
      return false;
  }
}

bool EmulatedStageState(DWORD stage, DWORD t) {
  if (stage >= kFfpStages) return false;
  return (t >= D3DTSS_COLOROP && t <= D3DTSS_TEXCOORDINDEX) || t == D3DTSS_BUMPENVLSCALE ||
         t == D3DTSS_BUMPENVLOFFSET || t == D3DTSS_TEXTURETRANSFORMFLAGS;
}

bool EmulatedSamplerState(DWORD sampler, DWORD t) {
  if (sampler >= kStages) return false;
  return t == D3DSAMP_ADDRESSU || t == D3DSAMP_ADDRESSV || t == D3DSAMP_ADDRESSW ||
         t == D3DSAMP_BORDERCOLOR || t == D3DSAMP_MAGFILTER || t == D3DSAMP_MINFILTER ||
         t == D3DSAMP_MIPFILTER || t == D3DSAMP_MIPMAPLODBIAS || t == D3DSAMP_MAXANISOTROPY;
}

}  // namespace

GlDevice* AsGlDevice(IDirect3DDevice9* device) {
  return device ? dynamic_cast<GlDevice*>(device) : nullptr;
}

GlDevice::GlDevice(std::shared_ptr<GlRuntime> runtime, IDirect3D9* d3d, UINT adapter,
                   SDL_Window* window, const D3DPRESENT_PARAMETERS& params, int unit)
    : runtime_(std::move(runtime)), d3d_(d3d), adapter_(adapter), window_(window),
      params_(params), unit_(unit) {
  if (d3d_) d3d_->AddRef();
  link_ = std::make_shared<DeviceLink>();
  link_->device = this;
  link_->runtime = runtime_;
  runtime_->MakeCurrent(nullptr);
  glGenVertexArrays(1, &vao_);
  glBindVertexArray(vao_);
  glGenFramebuffers(1, &fbo_);
  glGenFramebuffers(1, &readFbo_);
  glGenBuffers(1, &upBuffer_);
  glGenSamplers(kFfpStages, samplers_.data());
  glFrontFace(GL_CCW);
  if (const char* lost = std::getenv("SCENEWEAVER_DEVICE_LOST")) {
    unsigned f = 0, c = 0;
    if (std::sscanf(lost, "%u:%u", &f, &c) == 2) SimulateDeviceLoss(f, c);
    else std::fprintf(stderr, "SCENEWEAVER_DEVICE_LOST: expected <frame>:<count>, got %s\n", lost);
  }
  if (!MakeBackBuffer(params_)) return;
  ResetStateTable();
}

GlDevice::~GlDevice() {
  SetWindowOwnedByDevice(HwndFromSdlWindow(window_), false);
  runtime_->ForgetWindow(window_);
  runtime_->MakeCurrent(nullptr);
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
  if (g_lastDevice == this) g_lastDevice = nullptr;
  if (d3d_) d3d_->Release();
}

bool GlDevice::MakeBackBuffer(const D3DPRESENT_PARAMETERS& params) {
  params_ = params;
  if (params_.BackBufferWidth == 0 || params_.BackBufferHeight == 0) {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window_, &w, &h);
    if (w <= 0 || h <= 0) SDL_GetWindowSize(window_, &w, &h);
    if (params_.BackBufferWidth == 0) params_.BackBufferWidth = static_cast<UINT>(std::max(w, 1));
    if (params_.BackBufferHeight == 0) params_.BackBufferHeight = static_cast<UINT>(std::max(h, 1));
  }
  if (params_.BackBufferFormat == D3DFMT_UNKNOWN) params_.BackBufferFormat = D3DFMT_X8R8G8B8;
  if (params_.BackBufferCount == 0) params_.BackBufferCount = 1;
  const GlFormat* f = FindGlFormat(params_.BackBufferFormat);
  if (!f || !f->renderTarget) f = FindGlFormat(D3DFMT_X8R8G8B8);
  backBuffer_ = nullptr;
  backBufferTexture_.Reset();
  autoDepth_.Reset();
  auto* tex = new GlTexture(link_, params_.BackBufferWidth, params_.BackBufferHeight, 1,
                            D3DUSAGE_RENDERTARGET, *f, D3DPOOL_DEFAULT, true);
  backBufferTexture_ = ComPtr<GlTexture>(tex);
  if (!tex->ok()) {
    backBufferTexture_.Reset();
    return false;
  }
  tex->MarkWritten(0);
  if (params_.EnableAutoDepthStencil) {
    D3DFORMAT df = IsDepthFormat(params_.AutoDepthStencilFormat) ? params_.AutoDepthStencilFormat
                                                                  : D3DFMT_D24S8;
    autoDepth_ = ComPtr<GlSurface>(
        new GlSurface(link_, params_.BackBufferWidth, params_.BackBufferHeight, df));
  }
  backBuffer_ = tex->surface(0);
  return true;
}

void GlDevice::ResetStateTable() {
  state_.SetDefaults(static_cast<bool>(autoDepth_));
  state_.viewport = {0, 0, params_.BackBufferWidth, params_.BackBufferHeight, 0.0f, 1.0f};
  renderTarget_ = ComPtr<IDirect3DSurface9>::Share(backBuffer_);
  depth_ = ComPtr<IDirect3DSurface9>::Share(autoDepth_.Get());
  for (auto& t : textures_) t.Reset();
  stream_.Reset();
  indices_.Reset();
  streamOffset_ = streamStride_ = 0;
  effect_ = nullptr;
  applied_ = Applied{};
  samplerDirty_.fill(true);
  layoutDirty_ = true;
  ++uniformVersion_;
  // A new back buffer starts black with its depth at the far plane.
  Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
}

// ---- presentation and loss ----

void GlDevice::SimulateDeviceLoss(UINT frame, UINT count) {
  lossStart_ = frame;
  lossCount_ = count;
}

HRESULT GlDevice::TestCooperativeLevel() {
  const UINT n = cooperativeCalls_++;
  if (lossStart_ != ~0u && n >= lossStart_) {
    needsReset_ = true;
    if (n - lossStart_ < lossCount_) return D3DERR_DEVICELOST;
  }
  return needsReset_ ? D3DERR_DEVICENOTRESET : D3D_OK;
}

HRESULT GlDevice::Reset(D3DPRESENT_PARAMETERS* params) {
  if (!params) return D3DERR_INVALIDCALL;
  if (failNextReset_) {
    failNextReset_ = false;
    return D3DERR_DEVICELOST;
  }
  if (lossStart_ != ~0u && cooperativeCalls_ > lossStart_ &&
      cooperativeCalls_ - 1 - lossStart_ < lossCount_)
    return D3DERR_DEVICELOST;
  // The device's own bindings end with the reset; objects only they kept alive go now,
  // as the application's references are what count.
  runtime_->MakeCurrent(nullptr);
  for (auto& t : textures_) t.Reset();
  stream_.Reset();
  indices_.Reset();
  renderTarget_ = ComPtr<IDirect3DSurface9>::Share(backBuffer_);
  depth_ = ComPtr<IDirect3DSurface9>::Share(autoDepth_.Get());
  if (link_->liveDefault > 0) {
    std::fprintf(stderr, "Direct3D: Reset refused: %d default-pool object(s) still live\n",
                 link_->liveDefault);
    return D3DERR_INVALIDCALL;
  }
  renderTarget_.Reset();
  depth_.Reset();
  D3DPRESENT_PARAMETERS p = *params;
  if (!MakeBackBuffer(p)) return D3DERR_NOTAVAILABLE;
  params->BackBufferWidth = params_.BackBufferWidth;
  params->BackBufferHeight = params_.BackBufferHeight;
  params->BackBufferFormat = params_.BackBufferFormat;
  swapIntervalSet_ = false;
  ResetStateTable();
  needsReset_ = false;
  lossStart_ = ~0u;
  return D3D_OK;
}

HRESULT GlDevice::Present(const RECT*, const RECT*, HWND, const void*) {
  if (!backBuffer_) return D3DERR_INVALIDCALL;
  if (lossStart_ != ~0u && needsReset_) return D3DERR_DEVICELOST;
  bool own = false;
  if (!runtime_->MakeCurrentForPresent(window_, &own)) return D3DERR_DEVICELOST;
  if (!swapIntervalSet_) {
    // Only the first unit waits for the vertical retrace, so that several windows do
    // not divide the frame rate among themselves.
    SDL_GL_SetSwapInterval(
        unit_ == 0 && params_.PresentationInterval != D3DPRESENT_INTERVAL_IMMEDIATE ? 1 : 0);
    swapIntervalSet_ = true;
  }
  int dw = 0, dh = 0;
  SDL_GL_GetDrawableSize(window_, &dw, &dh);
  const GLint w = static_cast<GLint>(params_.BackBufferWidth);
  const GLint h = static_cast<GLint>(params_.BackBufferHeight);
  GLuint readFbo = readFbo_;
  if (own) glGenFramebuffers(1, &readFbo);  // framebuffers are not shared with that context
  glBindFramebuffer(GL_READ_FRAMEBUFFER, readFbo);
  glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D,
                         backBufferTexture_->name(), 0);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
  glDisable(GL_SCISSOR_TEST);
  // Targets keep row 0 at the top; the window's row 0 is at the bottom: flip once here.
  glBlitFramebuffer(0, 0, w, h, 0, dh, dw, 0, GL_COLOR_BUFFER_BIT,
                    (dw == w && dh == h) ? GL_NEAREST : GL_LINEAR);
  SDL_GL_SwapWindow(window_);
  if (own) {
    glDeleteFramebuffers(1, &readFbo);
    runtime_->MakeCurrent(nullptr);
  }
  glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
  // Presenting changed GL bindings behind every device's record.
  applied_.valid = false;
  g_lastDevice = nullptr;
  Capture();
  ++frame_;
  ++stats_.presents;
  return D3D_OK;
}

void GlDevice::Capture() {
  const char* dir = std::getenv("SCENEWEAVER_CAPTURE");
  if (!dir || !*dir) return;
  if (frame_ == 0) {
    // The folder is made on the first frame; a folder that cannot be made shows when the
    // first picture cannot be written.
    std::error_code ignored;
    std::filesystem::create_directories(dir, ignored);
  }
  UINT w = 0, h = 0;
  std::vector<DWORD> px = ReadPixels(backBuffer_, &w, &h);
  char name[64];
  std::snprintf(name, sizeof name, "/unit%d-%05u.png", unit_, frame_);
  WritePngRgb(std::string(dir) + name, px, w, h);
}

HRESULT GlDevice::GetBackBuffer(UINT swapChain, UINT index, D3DBACKBUFFER_TYPE,
                                IDirect3DSurface9** surface) {
  if (!surface) return D3DERR_INVALIDCALL;
  *surface = nullptr;
  if (swapChain != 0 || index != 0 || !backBuffer_) return D3DERR_INVALIDCALL;
  backBuffer_->AddRef();
  *surface = backBuffer_;
  return D3D_OK;
}

HRESULT GlDevice::GetDirect3D(IDirect3D9** d3d) {
  if (!d3d || !d3d_) return D3DERR_INVALIDCALL;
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

// ---- resources ----

HRESULT GlDevice::CreateTexture(UINT width, UINT height, UINT levels, DWORD usage,
                                D3DFORMAT format, D3DPOOL pool, IDirect3DTexture9** texture,
                                HANDLE*) {
  if (!texture) return D3DERR_INVALIDCALL;
  *texture = nullptr;
  if (width == 0 || height == 0 || width > 8192 || height > 8192) return D3DERR_INVALIDCALL;
  runtime_->MakeCurrentAny();
  const GlFormat* f = FindGlFormat(format);
  if (!f) return D3DERR_INVALIDCALL;
  if (usage & D3DUSAGE_RENDERTARGET) {
    if (!f->renderTarget || pool != D3DPOOL_DEFAULT) return D3DERR_INVALIDCALL;
    if (failRenderTargets_) return D3DERR_OUTOFVIDEOMEMORY;
  }
  if (f->compressed && ((width % 4) || (height % 4)) && levels != 1 && width > 4)
    return D3DERR_INVALIDCALL;
  auto* t = new GlTexture(link_, width, height, levels, usage, *f, pool);
  if (!t->ok()) {
    t->Release();
    return D3DERR_OUTOFVIDEOMEMORY;
  }
  if (usage & D3DUSAGE_RENDERTARGET) t->MarkWritten(0);
  *texture = t;
  return D3D_OK;
}

HRESULT GlDevice::CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool,
                                     IDirect3DVertexBuffer9** buffer, HANDLE*) {
  if (!buffer) return D3DERR_INVALIDCALL;
  *buffer = nullptr;
  if (length == 0 || length > (256u << 20)) return D3DERR_INVALIDCALL;
  auto* b = new GlVertexBuffer(link_, length, usage, fvf, pool);
  if (!b->ok()) {
    b->Release();
    return D3DERR_OUTOFVIDEOMEMORY;
  }
  *buffer = b;
  return D3D_OK;
}

HRESULT GlDevice::CreateIndexBuffer(UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                    IDirect3DIndexBuffer9** buffer, HANDLE*) {
  if (!buffer) return D3DERR_INVALIDCALL;
  *buffer = nullptr;
  if (length == 0 || length > (256u << 20) ||
      (format != D3DFMT_INDEX16 && format != D3DFMT_INDEX32))
    return D3DERR_INVALIDCALL;
  auto* b = new GlIndexBuffer(link_, length, usage, format, pool);
  if (!b->ok()) {
    b->Release();
    return D3DERR_OUTOFVIDEOMEMORY;
  }
  *buffer = b;
  return D3D_OK;
}

std::vector<DWORD> GlDevice::ReadPixels(IDirect3DSurface9* surface, UINT* width, UINT* height) {
  GlSurface* s = AsGlSurface(surface);
  if (!s || !s->texture() || !(s->texture()->usage() & D3DUSAGE_RENDERTARGET)) return {};
  runtime_->MakeCurrentAny();
  const UINT w = s->width(), h = s->height();
  std::vector<DWORD> px(static_cast<size_t>(w) * h);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, readFbo_);
  glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D,
                         s->texture()->name(), static_cast<GLint>(s->level()));
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  glPixelStorei(GL_PACK_ROW_LENGTH, 0);
  glReadPixels(0, 0, static_cast<GLsizei>(w), static_cast<GLsizei>(h), GL_BGRA,
               GL_UNSIGNED_INT_8_8_8_8_REV, px.data());
  glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo_);
  if (s->format() != D3DFMT_A8R8G8B8)
    for (DWORD& p : px) p |= 0xFF000000u;
  if (width) *width = w;
  if (height) *height = h;
  return px;
}

HRESULT GlDevice::GetRenderTargetData(IDirect3DSurface9* renderTarget, IDirect3DSurface9* dest) {
  GlSurface* d = AsGlSurface(dest);
  GlSurface* s = AsGlSurface(renderTarget);
  if (!d || !s || !d->texture() || (d->texture()->usage() & D3DUSAGE_RENDERTARGET) ||
      d->width() != s->width() || d->height() != s->height() ||
      (d->format() != D3DFMT_A8R8G8B8 && d->format() != D3DFMT_X8R8G8B8))
    return D3DERR_INVALIDCALL;
  UINT w = 0, h = 0;
  std::vector<DWORD> px = ReadPixels(renderTarget, &w, &h);
  if (px.empty()) return D3DERR_INVALIDCALL;
  D3DLOCKED_RECT lr;
  if (FAILED(d->LockRect(&lr, nullptr, 0))) return D3DERR_INVALIDCALL;
  for (UINT y = 0; y < h; ++y)
    std::memcpy(static_cast<BYTE*>(lr.pBits) + static_cast<size_t>(y) * lr.Pitch,
                px.data() + static_cast<size_t>(y) * w, w * 4);
  d->UnlockRect();
  return D3D_OK;
}

HRESULT GlDevice::UpdateSurface(IDirect3DSurface9* source, const RECT* sourceRect,
                                IDirect3DSurface9* dest, const POINT* destPoint) {
  GlSurface* s = AsGlSurface(source);
  GlSurface* d = AsGlSurface(dest);
  if (!s || !d || !s->texture() || !d->texture() || s->texture()->pool() != D3DPOOL_SYSTEMMEM ||
      d->texture()->pool() != D3DPOOL_DEFAULT || s->format() != d->format() ||
      s->width() != d->width() || s->height() != d->height())
    return D3DERR_INVALIDCALL;
  if (sourceRect && (sourceRect->left != 0 || sourceRect->top != 0 ||
                     sourceRect->right != static_cast<LONG>(s->width()) ||
                     sourceRect->bottom != static_cast<LONG>(s->height())))
    return D3DERR_INVALIDCALL;
  if (destPoint && (destPoint->x != 0 || destPoint->y != 0)) return D3DERR_INVALIDCALL;
  D3DLOCKED_RECT lr;
  if (FAILED(s->LockRect(&lr, nullptr, D3DLOCK_READONLY))) return D3DERR_INVALIDCALL;
  const HRESULT hr = d->texture()->WriteLevel(d->level(), lr.pBits, static_cast<UINT>(lr.Pitch));
  s->UnlockRect();
  return hr;
}

// ---- targets ----

HRESULT GlDevice::SetRenderTarget(DWORD index, IDirect3DSurface9* surface) {
  if (index != 0 || !surface) return D3DERR_INVALIDCALL;
  GlSurface* s = AsGlSurface(surface);
  if (!s || !s->texture() || !(s->texture()->usage() & D3DUSAGE_RENDERTARGET))
    return D3DERR_INVALIDCALL;
  renderTarget_ = ComPtr<IDirect3DSurface9>::Share(surface);
  state_.viewport = {0, 0, s->width(), s->height(), 0.0f, 1.0f};
  ++uniformVersion_;
  return D3D_OK;
}

HRESULT GlDevice::GetRenderTarget(DWORD index, IDirect3DSurface9** surface) {
  if (!surface) return D3DERR_INVALIDCALL;
  *surface = nullptr;
  if (index != 0 || !renderTarget_) return index != 0 ? D3DERR_INVALIDCALL : D3DERR_NOTFOUND;
  renderTarget_->AddRef();
  *surface = renderTarget_.Get();
  return D3D_OK;
}

HRESULT GlDevice::SetDepthStencilSurface(IDirect3DSurface9* surface) {
  if (surface) {
    GlSurface* s = AsGlSurface(surface);
    if (!s || !s->renderbuffer()) return D3DERR_INVALIDCALL;
  }
  depth_ = ComPtr<IDirect3DSurface9>::Share(surface);
  return D3D_OK;
}

HRESULT GlDevice::GetDepthStencilSurface(IDirect3DSurface9** surface) {
  if (!surface) return D3DERR_INVALIDCALL;
  *surface = nullptr;
  if (!depth_) return D3DERR_NOTFOUND;
  depth_->AddRef();
  *surface = depth_.Get();
  return D3D_OK;
}

bool GlDevice::BindTarget() {
  if (g_lastDevice != this) {
    applied_ = Applied{};
    samplerDirty_.fill(true);
    layoutDirty_ = true;
    g_lastDevice = this;
    glBindVertexArray(vao_);
  }
  runtime_->MakeCurrentAny();
  GlSurface* rt = AsGlSurface(renderTarget_.Get());
  if (!rt || !rt->texture()) return false;
  GlSurface* ds = AsGlSurface(depth_.Get());
  // A depth buffer smaller than the target cannot serve it: draw without depth then.
  GLuint depthName = (ds && ds->width() >= rt->width() && ds->height() >= rt->height())
                         ? ds->renderbuffer() : 0;
  if (applied_.valid && applied_.fboColor == rt->texture()->name() &&
      applied_.fboLevel == rt->level() && applied_.fboDepth == depthName)
    return true;
  glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D,
                         rt->texture()->name(), static_cast<GLint>(rt->level()));
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                            depthName);
  stats_.glStateCalls += 3;
  applied_.fboColor = rt->texture()->name();
  applied_.fboLevel = rt->level();
  applied_.fboDepth = depthName;
  applied_.valid = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  if (!applied_.valid) std::fprintf(stderr, "Direct3D: render target cannot be drawn to\n");
  return applied_.valid;
}

void GlDevice::ForgetTexture(GlTexture* texture) {
  const GLuint name = texture->name();
  if (applied_.fboColor == name) applied_.valid = false;
  for (auto& t : applied_.texture)
    if (t == name) t = 0;
}

void GlDevice::ForgetVertexBuffer(GlVertexBuffer* buffer) {
  if (applied_.layoutBuffer == buffer->store().name()) layoutDirty_ = true;
}

void GlDevice::ForgetIndexBuffer(GlIndexBuffer* buffer) {
  if (applied_.elementBuffer == buffer->store().name()) applied_.elementBuffer = 0;
  if (indexCheck_.buffer == buffer) indexCheck_ = IndexCheck{};
}

// ---- scenes and clearing ----

HRESULT GlDevice::BeginScene() {
  if (inScene_) return D3DERR_INVALIDCALL;
  inScene_ = true;
  return D3D_OK;
}

HRESULT GlDevice::EndScene() {
  if (!inScene_) return D3DERR_INVALIDCALL;
  inScene_ = false;
  return D3D_OK;
}

HRESULT GlDevice::Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR color, float z,
                        DWORD stencil) {
  if (!BindTarget()) return D3DERR_INVALIDCALL;
  GLbitfield mask = 0;
  if (flags & D3DCLEAR_TARGET) {
    float c[4];
    ColorToFloats(color, c);
    glClearColor(c[0], c[1], c[2], c[3]);
    if (applied_.colorMask != 0xF) {
      glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
      applied_.colorMask = 0xF;
    }
    mask |= GL_COLOR_BUFFER_BIT;
  }
  // Clearing depth or stencil without a depth surface is a no-op that succeeds.
  if (applied_.fboDepth && (flags & D3DCLEAR_ZBUFFER)) {
    glClearDepth(std::clamp(z, 0.0f, 1.0f));
    if (applied_.depthWrite != 1) {
      glDepthMask(GL_TRUE);
      applied_.depthWrite = 1;
    }
    mask |= GL_DEPTH_BUFFER_BIT;
  }
  if (applied_.fboDepth && (flags & D3DCLEAR_STENCIL)) {
    glClearStencil(static_cast<GLint>(stencil & 0xFF));
    glStencilMask(0xFF);
    mask |= GL_STENCIL_BUFFER_BIT;
  }
  if (!mask) return D3D_OK;
  const D3DVIEWPORT9& vp = state_.viewport;
  const LONG vx0 = static_cast<LONG>(vp.X), vy0 = static_cast<LONG>(vp.Y);
  const LONG vx1 = vx0 + static_cast<LONG>(vp.Width), vy1 = vy0 + static_cast<LONG>(vp.Height);
  glEnable(GL_SCISSOR_TEST);
  auto clearRect = [&](LONG x0, LONG y0, LONG x1, LONG y1) {
    x0 = std::max(x0, vx0); y0 = std::max(y0, vy0);
    x1 = std::min(x1, vx1); y1 = std::min(y1, vy1);
    if (x1 <= x0 || y1 <= y0) return;
    // Rows count from the top in targets, as in Direct3D: no flip here.
    glScissor(x0, y0, x1 - x0, y1 - y0);
    glClear(mask);
  };
  if (count && rects) {
    for (DWORD i = 0; i < count; ++i) clearRect(rects[i].x1, rects[i].y1, rects[i].x2, rects[i].y2);
  } else {
    clearRect(vx0, vy0, vx1, vy1);
  }
  glDisable(GL_SCISSOR_TEST);
  return D3D_OK;
}

// ---- state ----

void GlDevice::ReportState(const std::string& what, DWORD value) {
  std::fprintf(stderr, "Direct3D: %s set to 0x%X is not emulated\n", what.c_str(),
               static_cast<unsigned>(value));
}

HRESULT GlDevice::SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix) {
  const int slot = TransformSlot(state);
  if (!matrix || slot < 0) return D3DERR_INVALIDCALL;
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
  if (index > 0 && enable && !reportedLight_[index]) {
    reportedLight_[index] = true;
    ReportState("light " + std::to_string(index), 1);
  }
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
  if (slot == value) return D3D_OK;
  slot = value;
  if (state == D3DRS_TEXTUREFACTOR || state == D3DRS_AMBIENT || state == D3DRS_POINTSIZE ||
      state == D3DRS_ALPHAREF)
    ++uniformVersion_;
  const bool emulated = EmulatedRenderState(state) &&
                        !(state == D3DRS_ZENABLE && value == D3DZB_USEW);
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
  if (type >= D3DTSS_BUMPENVMAT00 && type <= D3DTSS_BUMPENVMAT11) ++uniformVersion_;
  const DeviceState& defaults = Defaults();
  const bool unsupportedValue =
      (type == D3DTSS_TEXTURETRANSFORMFLAGS && (value & D3DTTFF_PROJECTED)) ||
      (type == D3DTSS_TEXCOORDINDEX && (value >> 16) != 0 &&
       (value >> 16) != (D3DTSS_TCI_CAMERASPACEPOSITION >> 16) &&
       (value >> 16) != (D3DTSS_TCI_CAMERASPACENORMAL >> 16));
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
  return shader ? D3DERR_INVALIDCALL : D3D_OK;
}

HRESULT GlDevice::GetPixelShader(IDirect3DPixelShader9** shader) {
  if (!shader) return D3DERR_INVALIDCALL;
  *shader = nullptr;
  return D3D_OK;
}

HRESULT GlDevice::SetStreamSource(UINT stream, IDirect3DVertexBuffer9* buffer, UINT offset,
                                  UINT stride) {
  if (stream != 0) return buffer ? D3DERR_INVALIDCALL : D3D_OK;
  if (buffer && !AsGlVertexBuffer(buffer)) return D3DERR_INVALIDCALL;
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
  state_.transform = s.state.transform;
  state_.material = s.state.material;
  state_.light = s.state.light;
  state_.lightEnabled = s.state.lightEnabled;
  state_.viewport = s.state.viewport;
  SetFVF(s.state.fvf);
  SetStreamSource(0, s.stream.Get(), s.streamOffset, s.streamStride);
  SetIndices(s.indices.Get());
  ++uniformVersion_;
}

void GlDevice::SetEffectProgram(const EffectProgram* program) { effect_ = program; }

void GlDevice::MakeCurrent() { runtime_->MakeCurrentAny(); }

GLuint GlDevice::GlTextureOf(IDirect3DBaseTexture9* texture) {
  GlTexture* t = AsGlTexture(texture);
  return t ? t->name() : 0;
}

// ---- drawing ----

FfpKey GlDevice::BuildKey(bool* drawsNothing) const {
  FfpKey k;
  *drawsNothing = false;
  const DWORD fvf = state_.fvf;
  const FvfLayout l = LayoutOf(fvf);
  k.pretransformed = l.rhw;
  k.hasNormal = l.normal >= 0;
  k.hasDiffuse = l.diffuse >= 0;
  k.hasSpecular = l.specular >= 0;
  k.texCount = static_cast<uint8_t>(std::min<UINT>(l.texCount, 2));
  const auto& rs = state_.render;
  k.lighting = rs[D3DRS_LIGHTING] && !l.rhw;
  if (k.lighting) {
    k.localViewer = rs[D3DRS_LOCALVIEWER] != 0;
    k.normalizeNormals = rs[D3DRS_NORMALIZENORMALS] != 0;
    if (rs[D3DRS_COLORVERTEX]) {
      k.diffuseSource = static_cast<uint8_t>(rs[D3DRS_DIFFUSEMATERIALSOURCE] & 3);
      k.specularSource = static_cast<uint8_t>(rs[D3DRS_SPECULARMATERIALSOURCE] & 3);
      k.ambientSource = static_cast<uint8_t>(rs[D3DRS_AMBIENTMATERIALSOURCE] & 3);
      k.emissiveSource = static_cast<uint8_t>(rs[D3DRS_EMISSIVEMATERIALSOURCE] & 3);
    }
  }
  k.specularEnable = rs[D3DRS_SPECULARENABLE] != 0;
  if (rs[D3DRS_ALPHATESTENABLE]) k.alphaTest = static_cast<uint8_t>(std::min<DWORD>(rs[D3DRS_ALPHAFUNC], 8));
  for (int s = 0; s < kFfpStages; ++s) {
    const auto& t = state_.stage[s];
    FfpStageKey& st = k.stage[s];
    if (t[D3DTSS_COLOROP] == D3DTOP_DISABLE) break;
    st.colorOp = static_cast<uint8_t>(t[D3DTSS_COLOROP]);
    st.colorArg1 = static_cast<uint8_t>(t[D3DTSS_COLORARG1]);
    st.colorArg2 = static_cast<uint8_t>(t[D3DTSS_COLORARG2]);
    st.alphaOp = static_cast<uint8_t>(t[D3DTSS_ALPHAOP]);
    st.alphaArg1 = static_cast<uint8_t>(t[D3DTSS_ALPHAARG1]);
    st.alphaArg2 = static_cast<uint8_t>(t[D3DTSS_ALPHAARG2]);
    st.hasTexture = GlTextureOf(textures_[s].Get()) != 0;
    const DWORD tci = t[D3DTSS_TEXCOORDINDEX];
    st.texCoordSet = static_cast<uint8_t>(std::min<DWORD>(tci & 0xFFFF, 7));
    if (!l.rhw) {
      if ((tci >> 16) == (D3DTSS_TCI_CAMERASPACEPOSITION >> 16)) st.texGen = 1;
      else if ((tci >> 16) == (D3DTSS_TCI_CAMERASPACENORMAL >> 16)) st.texGen = 2;
      st.transformCount = static_cast<uint8_t>(t[D3DTSS_TEXTURETRANSFORMFLAGS] & 7);
    }
    if (s == 0 && !st.hasTexture &&
        (StageReadsTexture(st.colorOp, st.colorArg1, st.colorArg2) ||
         StageReadsTexture(st.alphaOp, st.alphaArg1, st.alphaArg2)))
      *drawsNothing = true;  // a missing picture draws nothing
  }
  return k;
}

void GlDevice::UploadUniforms(FfpProgram& p) {
  if (p.uniformVersion == uniformVersion_) return;
  p.uniformVersion = uniformVersion_;
  const FfpUniforms& u = p.u;
  const auto& tr = state_.transform;
  if (u.worldView >= 0) {
    D3DMATRIX wv = Multiply(tr[kWorldSlot], tr[D3DTS_VIEW]);
    glUniformMatrix4fv(u.worldView, 1, GL_FALSE, &wv.m[0][0]);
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
  const D3DLIGHT9& l = state_.light[0];
  if (u.lightDiffuse >= 0) glUniform4fv(u.lightDiffuse, 1, &l.Diffuse.r);
  if (u.lightSpecular >= 0) glUniform4fv(u.lightSpecular, 1, &l.Specular.r);
  if (u.lightAmbient >= 0) glUniform4fv(u.lightAmbient, 1, &l.Ambient.r);
  if (u.lightDirection >= 0) {
    // The direction the light shines, taken to camera space and turned towards the light.
    const D3DMATRIX& v = tr[D3DTS_VIEW];
    const D3DVECTOR d = l.Direction;
    float x = d.x * v._11 + d.y * v._21 + d.z * v._31;
    float y = d.x * v._12 + d.y * v._22 + d.z * v._32;
    float z = d.x * v._13 + d.y * v._23 + d.z * v._33;
    const float len = std::sqrt(x * x + y * y + z * z);
    if (len > 0) { x /= len; y /= len; z /= len; }
    glUniform3f(u.lightDirection, -x, -y, -z);
  }
  if (u.lightOn >= 0) glUniform1f(u.lightOn, state_.lightEnabled[0] ? 1.0f : 0.0f);
  if (u.pointSize >= 0) glUniform1f(u.pointSize, BitsFloat(state_.render[D3DRS_POINTSIZE]));
  if (u.alphaRef >= 0) glUniform1f(u.alphaRef, static_cast<float>(state_.render[D3DRS_ALPHAREF] & 0xFF));
}

void GlDevice::ApplySamplers(UINT stages) {
  for (UINT s = 0; s < stages && s < kFfpStages; ++s) {
    if (!samplerDirty_[s]) continue;
    samplerDirty_[s] = false;
    const auto& ss = state_.sampler[s];
    const GLuint g = samplers_[s];
    glSamplerParameteri(g, GL_TEXTURE_WRAP_S, GlAddress(ss[D3DSAMP_ADDRESSU]));
    glSamplerParameteri(g, GL_TEXTURE_WRAP_T, GlAddress(ss[D3DSAMP_ADDRESSV]));
    const bool magLinear = ss[D3DSAMP_MAGFILTER] >= D3DTEXF_LINEAR;
    const bool minLinear = ss[D3DSAMP_MINFILTER] >= D3DTEXF_LINEAR;
    GLint minFilter;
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
    stats_.glStateCalls += 7;
  }
}

bool GlDevice::SourceAlphaIsOne(const FfpKey& key) const {
  const FfpStageKey& st = key.stage[0];
  if (st.colorOp == 0 || key.stage[1].colorOp != 0) return false;
  const bool fromTexture = (st.alphaOp == D3DTOP_SELECTARG1 && st.alphaArg1 == D3DTA_TEXTURE) ||
                           (st.alphaOp == D3DTOP_SELECTARG2 && st.alphaArg2 == D3DTA_TEXTURE);
  if (!fromTexture || !st.hasTexture) return false;
  const GlTexture* t = AsGlTexture(textures_[0].Get());
  return t && t->format().swizzle[3] == GL_ONE;
}

void GlDevice::ApplyFixedState(bool sourceOpaque) {
  const auto& rs = state_.render;
  uint64_t& calls = stats_.glStateCalls;
  // Source-alpha blending of fragments whose alpha is exactly 1 gives the source itself
  // (s * 1 + d * 0, in every channel): such draws skip the blend and its read of the
  // target, which costs as much as a full-screen pass on a software rasteriser.
  const DWORD blendSrc = rs[D3DRS_SRCBLEND], blendDst = rs[D3DRS_DESTBLEND];
  const bool sourceOver =
      (blendSrc == D3DBLEND_BOTHSRCALPHA ||
       (blendSrc == D3DBLEND_SRCALPHA && blendDst == D3DBLEND_INVSRCALPHA)) &&
      rs[D3DRS_BLENDOP] == D3DBLENDOP_ADD && !rs[D3DRS_SEPARATEALPHABLENDENABLE];
  const int blend = rs[D3DRS_ALPHABLENDENABLE] && !(sourceOpaque && sourceOver) ? 1 : 0;
  if (applied_.blend != blend) {
    blend ? glEnable(GL_BLEND) : glDisable(GL_BLEND);
    applied_.blend = blend;
    ++calls;
  }
  if (blend) {
    const bool separate = rs[D3DRS_SEPARATEALPHABLENDENABLE] != 0;
    DWORD sb = rs[D3DRS_SRCBLEND], db = rs[D3DRS_DESTBLEND];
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
  // down) into GL's counter-clockwise; front faces are GL_CCW.
  const DWORD cullMode = rs[D3DRS_CULLMODE];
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
    glColorMask(mask & 1, (mask >> 1) & 1, (mask >> 2) & 1, (mask >> 3) & 1);
    applied_.colorMask = mask;
    ++calls;
  }
  const D3DVIEWPORT9& vp = state_.viewport;
  if (std::memcmp(&applied_.viewport, &vp, sizeof vp) != 0) {
    glViewport(static_cast<GLint>(vp.X), static_cast<GLint>(vp.Y), static_cast<GLsizei>(vp.Width),
               static_cast<GLsizei>(vp.Height));
    glDepthRange(vp.MinZ, vp.MaxZ);
    applied_.viewport = vp;
    calls += 2;
  }
}

void GlDevice::ApplyVertexLayout(GLuint buffer, UINT offset, UINT stride) {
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
  attr(kAttrPosition, l.positionSize ? 0 : -1, static_cast<GLint>(l.positionSize), GL_FLOAT, GL_FALSE);
  attr(kAttrNormal, l.normal, 3, GL_FLOAT, GL_FALSE);
  // Colours are 0xAARRGGBB words: bytes B, G, R, A.
  attr(kAttrDiffuse, l.diffuse, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE);
  attr(kAttrSpecular, l.specular, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE);
  attr(kAttrTexCoord0, l.texCount > 0 ? l.tex[0] : -1, std::min(l.texSize[0], 4), GL_FLOAT, GL_FALSE);
  attr(kAttrTexCoord1, l.texCount > 1 ? l.tex[1] : -1, std::min(l.texSize[1], 4), GL_FLOAT, GL_FALSE);
  stats_.glStateCalls += 13;
}

HRESULT GlDevice::Draw(D3DPRIMITIVETYPE type, UINT primitiveCount, bool indexed, INT baseVertex,
                       UINT start) {
  const uint64_t vertices = VertexCount(type, primitiveCount);
  if (vertices == 0) return primitiveCount == 0 ? D3D_OK : D3DERR_INVALIDCALL;
  if (vertices > 0x7FFFFFFF) return D3DERR_INVALIDCALL;
  bool nothing = false;
  FfpKey key = BuildKey(&nothing);
  if (type != D3DPT_POINTLIST) key.pointSprite = 0;
  else key.pointSprite = state_.render[D3DRS_POINTSPRITEENABLE] != 0;
  if (nothing && !effect_) {
    ++stats_.skippedDraws;
    return D3D_OK;
  }
  if (!BindTarget()) return D3DERR_INVALIDCALL;
  FfpProgram* prog = effect_ ? programs_.GetCustom(effect_->id, effect_->vertexSource,
                                                   effect_->fragmentSource, key)
                             : programs_.Get(key);
  stats_.programCompilations = programs_.compilations();
  if (!prog) return D3DERR_INVALIDCALL;
  if (applied_.program != prog->program) {
    glUseProgram(prog->program);
    applied_.program = prog->program;
    ++stats_.glStateCalls;
  }
  UploadUniforms(*prog);
  if (!effect_) {
    for (int s = 0; s < kFfpStages; ++s) {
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
  ApplyFixedState(!effect_ && SourceAlphaIsOne(key));
  if (state_.render[D3DRS_POINTSPRITEENABLE] && type == D3DPT_POINTLIST) {
    glEnable(GL_PROGRAM_POINT_SIZE);
    // Sprites' v runs down the screen; targets are drawn upside down in GL.
    glPointParameteri(GL_POINT_SPRITE_COORD_ORIGIN, GL_LOWER_LEFT);
  }
  if (effect_ && effect_->apply) {
    effect_->apply(prog->program);
    applied_.texture.fill(0);  // the effect binds textures of its own
    glActiveTexture(GL_TEXTURE0);
  }
  if (indexed) {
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
  if (!vb || streamStride_ == 0) {
    std::fprintf(stderr, "Direct3D: draw without a vertex stream\n");
    return D3DERR_INVALIDCALL;
  }
  const uint64_t vertices = VertexCount(type, primitiveCount);
  const uint64_t end = streamOffset_ + (uint64_t{startVertex} + vertices) * streamStride_;
  if (vertices && end > vb->store().size()) {
    std::fprintf(stderr, "Direct3D: draw reads past the vertex buffer (%llu > %u bytes)\n",
                 static_cast<unsigned long long>(end), vb->store().size());
    return D3DERR_INVALIDCALL;
  }
  if (BindTarget()) ApplyVertexLayout(vb->store().name(), streamOffset_, streamStride_);
  return Draw(type, primitiveCount, false, 0, startVertex);
}

HRESULT GlDevice::DrawIndexedPrimitive(D3DPRIMITIVETYPE type, INT baseVertexIndex, UINT,
                                       UINT, UINT startIndex, UINT primitiveCount) {
  GlVertexBuffer* vb = AsGlVertexBuffer(stream_.Get());
  GlIndexBuffer* ib = AsGlIndexBuffer(indices_.Get());
  if (!vb || !ib || streamStride_ == 0) {
    std::fprintf(stderr, "Direct3D: indexed draw without vertex stream or indices\n");
    return D3DERR_INVALIDCALL;
  }
  const uint64_t count = VertexCount(type, primitiveCount);
  const UINT isize = ib->format() == D3DFMT_INDEX32 ? 4 : 2;
  if ((uint64_t{startIndex} + count) * isize > ib->store().size()) {
    std::fprintf(stderr, "Direct3D: draw reads past the index buffer\n");
    return D3DERR_INVALIDCALL;
  }
  // Every index must name a vertex inside the buffer.
  const uint64_t available = vb->store().size() > streamOffset_
                                 ? (vb->store().size() - streamOffset_) / streamStride_ : 0;
  IndexCheck& ic = indexCheck_;
  if (ic.buffer != ib || ic.version != ib->store().version() || ic.start != startIndex ||
      ic.count != count) {
    const BYTE* mem = ib->store().memory() + static_cast<size_t>(startIndex) * isize;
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
  if (count && (baseVertexIndex + minIndex < 0 ||
                static_cast<uint64_t>(baseVertexIndex + maxIndex) >= available)) {
    std::fprintf(stderr, "Direct3D: indices name vertices outside the vertex buffer\n");
    return D3DERR_INVALIDCALL;
  }
  if (BindTarget()) ApplyVertexLayout(vb->store().name(), streamOffset_, streamStride_);
  return Draw(type, primitiveCount, true, baseVertexIndex, startIndex);
}

HRESULT GlDevice::DrawPrimitiveUP(D3DPRIMITIVETYPE type, UINT primitiveCount, const void* data,
                                  UINT stride) {
  if (!data || stride == 0) return D3DERR_INVALIDCALL;
  const uint64_t vertices = VertexCount(type, primitiveCount);
  if (vertices == 0 || vertices > (64u << 20) / stride) return D3DERR_INVALIDCALL;
  if (!BindTarget()) return D3DERR_INVALIDCALL;
  glBindBuffer(GL_ARRAY_BUFFER, upBuffer_);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices) * stride, data, GL_STREAM_DRAW);
  layoutDirty_ = true;
  ApplyVertexLayout(upBuffer_, 0, stride);
  const HRESULT hr = Draw(type, primitiveCount, false, 0, 0);
  // As in Direct3D, the stream is unset afterwards.
  stream_.Reset();
  streamOffset_ = streamStride_ = 0;
  layoutDirty_ = true;
  return hr;
}

}  // namespace sw::d3d9
