// Presentation: the back buffer and its depth surface, Reset and the device-loss seam,
// Present and the capture of presented frames.
#include <SDL2/SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>

#include "platform/d3d9/gl_device.h"
#include "platform/d3d9/png_writer.h"
#include "platform/seams.h"
#include "platform/ui/wingdi.h"
#include "platform/log.h"

namespace sw::d3d9 {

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
  tex->MarkWritten(0);  // its storage comes with its first need, as for every render target
  if (params_.EnableAutoDepthStencil) {
    D3DFORMAT df = IsDepthFormat(params_.AutoDepthStencilFormat) ? params_.AutoDepthStencilFormat
                                                                  : D3DFMT_D24S8;
    autoDepth_ = ComPtr<GlSurface>(
        new GlSurface(link_, params_.BackBufferWidth, params_.BackBufferHeight, df));
  }
  backBuffer_ = tex->surface(0);
  ChooseBackBufferHome();
  return true;
}

void GlDevice::SetSwapIntervalOnce() {
  if (swapIntervalSet_) return;
  // Only the first unit waits for the vertical retrace, so that several windows do not
  // divide the frame rate among themselves.
  SDL_GL_SetSwapInterval(
      unit_ == 0 && params_.PresentationInterval != D3DPRESENT_INTERVAL_IMMEDIATE ? 1 : 0);
  swapIntervalSet_ = true;
}

void GlDevice::ChooseBackBufferHome() {
  runtime_->LetGoOfPicture(window_);
  home_ = BackBufferHome::kTexture;
  windowCleared_.reset();
  windowPresent_ = GlRuntime::KeepingPresent::kNone;
  textureNeeded_ = false;
  applied_.valid = false;
  // The window's framebuffer has 8-bit colour channels and no alpha: it can hold the
  // picture of an X8R8G8B8 back buffer only.
  if (!window_ || params_.BackBufferFormat != D3DFMT_X8R8G8B8 || windowLeftUnderPicture_) return;
  // The window's rows run bottom-up; an upper-left clip origin draws into it as into a
  // texture.
  if (epoxy_gl_version() < 45 && !epoxy_has_gl_extension("GL_ARB_clip_control")) return;
  int dw = 0, dh = 0;
  SDL_GL_GetDrawableSize(window_, &dw, &dh);
  if (dw != static_cast<int>(params_.BackBufferWidth) ||
      dh != static_cast<int>(params_.BackBufferHeight))
    return;
  const GlRuntime::KeepingPresent how = runtime_->HowPresentKeeps(window_);
  if (how == GlRuntime::KeepingPresent::kNone) return;
  SetSwapIntervalOnce();
  // A copy to the front does not wait for the vertical retrace: not where presenting is to.
  if (how == GlRuntime::KeepingPresent::kCopy && SDL_GL_GetSwapInterval() != 0) return;
  GLint bits[4] = {};
  const GLenum channels[4] = {GL_FRAMEBUFFER_ATTACHMENT_RED_SIZE, GL_FRAMEBUFFER_ATTACHMENT_GREEN_SIZE,
                              GL_FRAMEBUFFER_ATTACHMENT_BLUE_SIZE, GL_FRAMEBUFFER_ATTACHMENT_ALPHA_SIZE};
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  for (int i = 0; i < 4; ++i)
    glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_BACK_LEFT, channels[i], &bits[i]);
  while (glGetError() != GL_NO_ERROR) {
  }
  glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
  if (bits[0] != 8 || bits[1] != 8 || bits[2] != 8 || bits[3] != 0) return;
  windowPresent_ = how;
  DrawInWindow();
}

void GlDevice::DrawInWindow() {
  home_ = BackBufferHome::kWindow;
  runtime_->HoldPicture(window_, [this] {
    windowLeftUnderPicture_ = true;
    MoveBackBufferToTexture();
    // The move changed GL state behind whichever device is at work.
    applied_.valid = false;
    lastDevice_ = nullptr;
  });
}

void GlDevice::MoveBackBufferToTexture() {
  textureNeeded_ = true;
  if (home_ != BackBufferHome::kWindow) return;
  home_ = BackBufferHome::kTexture;
  runtime_->LetGoOfPicture(window_);
  if (!runtime_->MakeCurrent(window_)) return;
  if (!backBufferTexture_->MakeStorage()) return;
  // The bindings of a draw in progress (one that samples the back buffer) are kept.
  GLint draw = 0, read = 0;
  glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &draw);
  glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &read);
  const bool wasWindow = applied_.valid && applied_.window;
  const GLint w = static_cast<GLint>(params_.BackBufferWidth);
  const GLint h = static_cast<GLint>(params_.BackBufferHeight);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, readFbo_);
  glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D,
                         backBufferTexture_->name(), 0);
  // The whole picture moves, whatever scissor a draw in progress set.
  const GLboolean scissor = glIsEnabled(GL_SCISSOR_TEST);
  if (scissor) glDisable(GL_SCISSOR_TEST);
  int dw = 0, dh = 0;
  SDL_GL_GetDrawableSize(window_, &dw, &dh);
  if (windowCleared_ && dw == w && dh == h) {
    // One colour everywhere: cleared into the texture, the same bytes as copied, without
    // the copy (and, on the first frame, without making the driver build a copying shader).
    const std::array<float, 4>& c = *windowCleared_;
    glClearColor(c[0], c[1], c[2], c[3]);
    if (applied_.colorMask != 0xF) {
      glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
      applied_.colorMask = 0xF;
    }
    glClear(GL_COLOR_BUFFER_BIT);
  } else {
    // The window's rows run bottom-up, the texture's top-down.
    glBlitFramebuffer(0, 0, w, h, 0, h, w, 0, GL_COLOR_BUFFER_BIT, GL_NEAREST);
  }
  if (scissor) glEnable(GL_SCISSOR_TEST);
  windowCleared_.reset();
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(draw));
  glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(read));
  ++stats_.pictureMoves;
  // A back buffer bound in the window is bound again, in the texture.
  if (wasWindow) applied_.valid = false;
}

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
  // as the application's references are what count. The picture goes with the back
  // buffer.
  runtime_->LetGoOfPicture(window_);
  home_ = BackBufferHome::kTexture;
  runtime_->MakeCurrent(nullptr);
  for (auto& t : textures_) t.Reset();
  stream_.Reset();
  indices_.Reset();
  renderTarget_ = ComPtr<IDirect3DSurface9>::Share(backBuffer_);
  depth_ = ComPtr<IDirect3DSurface9>::Share(autoDepth_.Get());
  if (link_->liveDefault > 0) {
    sw::Log(sw::LogLevel::kWarning, "Direct3D: Reset refused: %d default-pool object(s) still live",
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
  // A picture in the texture is presented from its storage (made now for a frame that
  // only cleared it whole), in our context.
  if (home_ == BackBufferHome::kTexture) backBufferTexture_->MakeStorage();
  bool own = false;
  if (!runtime_->MakeCurrentForPresent(window_, &own)) return D3DERR_DEVICELOST;
  SetSwapIntervalOnce();
  int dw = 0, dh = 0;
  SDL_GL_GetDrawableSize(window_, &dw, &dh);
  const GLint w = static_cast<GLint>(params_.BackBufferWidth);
  const GLint h = static_cast<GLint>(params_.BackBufferHeight);
  const bool sized = dw == w && dh == h;
  // A window whose size changed under the picture gets it scaled from the texture.
  if (home_ == BackBufferHome::kWindow && !sized) MoveBackBufferToTexture();
  const bool keeping = windowPresent_ != GlRuntime::KeepingPresent::kNone && !own;
  if (home_ == BackBufferHome::kWindow) {
    // The picture is in the window already: read before it is presented.
    Capture();
    runtime_->PresentKeeping(window_, windowPresent_);
  } else {
    GLuint readFbo = readFbo_;
    if (own) glGenFramebuffers(1, &readFbo);  // framebuffers are not shared with that context
    glBindFramebuffer(GL_READ_FRAMEBUFFER, readFbo);
    glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D,
                           backBufferTexture_->name(), 0);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glDisable(GL_SCISSOR_TEST);
    // Targets keep row 0 at the top; the window's row 0 is at the bottom: flip once here.
    glBlitFramebuffer(0, 0, w, h, 0, dh, dw, 0, GL_COLOR_BUFFER_BIT,
                      sized ? GL_NEAREST : GL_LINEAR);
    windowCleared_.reset();
    ++stats_.presentBlits;
    if (keeping) runtime_->PresentKeeping(window_, windowPresent_);
    else SDL_GL_SwapWindow(window_);
    if (own) {
      glDeleteFramebuffers(1, &readFbo);
      runtime_->MakeCurrent(nullptr);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    Capture();
  }
  // What was painted into the window before is no longer what it shows.
  LetGoOfPaintedImage(hwnd_);
  // The window now holds the picture and keeps it: the next frame draws there, unless
  // this one needed the picture in the texture (its next one likely does too).
  if (keeping && sized && !textureNeeded_ && !windowLeftUnderPicture_ &&
      home_ != BackBufferHome::kWindow)
    DrawInWindow();
  textureNeeded_ = false;
  // With the statistics on, the first two frames tell when they were presented (wall
  // clock), for timing the start without captures in the way.
  if (frame_ < 2 && sw::seams::StatsReport()) {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    sw::Log(sw::LogLevel::kNote, "Direct3D unit %d: frame %u presented at %lld.%09ld", unit_,
            frame_, static_cast<long long>(now.tv_sec), now.tv_nsec);
  }
  // Level memory is lent from lock to lock within a frame, not kept across frames.
  ReleaseSpareLevelMemory();
  // Presenting changed GL bindings behind every device's record.
  applied_.valid = false;
  lastDevice_ = nullptr;
  ++frame_;
  ++stats_.presents;
  return D3D_OK;
}

void GlDevice::Capture() {
  const std::optional<std::string> captureDir = sw::seams::CaptureDir();
  if (!captureDir) return;
  const std::optional<unsigned long> limit = sw::seams::CaptureFrameLimit();
  if (limit && *limit != 0 && frame_ >= *limit) return;
  const char* dir = captureDir->c_str();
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

}  // namespace sw::d3d9
