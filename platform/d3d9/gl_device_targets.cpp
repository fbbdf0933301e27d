// Render targets and depth surfaces: choosing them, binding them to the device's
// framebuffer object, clearing them and reading their pixels back.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/d3d9/gl_convert.h"
#include "platform/d3d9/gl_device.h"
#include "platform/log.h"

namespace sw::d3d9 {

HRESULT GlDevice::SetRenderTarget(DWORD index, IDirect3DSurface9* surface) {
  if (index != 0 || !surface) return D3DERR_INVALIDCALL;
  GlSurface* s = AsGlSurface(surface);
  if (!s || !s->texture() || !(s->texture()->usage() & D3DUSAGE_RENDERTARGET))
    return D3DERR_INVALIDCALL;
  renderTarget_ = ComPtr<IDirect3DSurface9>::Share(surface);
  // As the viewport, the scissor rectangle becomes the whole new target.
  state_.viewport = {0, 0, s->width(), s->height(), 0.0f, 1.0f};
  state_.scissor = {0, 0, static_cast<LONG>(s->width()), static_cast<LONG>(s->height())};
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

GlSurface* GlDevice::ServingDepth(GlSurface* target) const {
  GlSurface* ds = AsGlSurface(depth_.Get());
  // A depth buffer smaller than the target cannot serve it: draw without depth then.
  if (!target || !ds || ds->width() < target->width() || ds->height() < target->height())
    return nullptr;
  return ds;
}

bool GlDevice::BindTarget(bool depthTest, bool object, bool clearing) {
  if (lastDevice_ != this) {
    applied_ = Applied{};
    samplerDirty_.fill(true);
    layoutDirty_ = true;
    lastDevice_ = this;
    glBindVertexArray(vao_);
  }
  GlSurface* rt = AsGlSurface(renderTarget_.Get());
  if (!rt || !rt->texture()) return false;
  GlSurface* ds = ServingDepth(rt);
  // The depth surface's storage is made for the first draw in a framebuffer object with
  // it (or depth-tested on the back buffer), so that every such draw sees the framebuffer
  // it would have seen had the storage been there from the start.
  const bool inWindow = rt == backBuffer_ && home_ == BackBufferHome::kWindow;
  if (ds && !ds->HasStorage()) {
    if (!clearing && (!inWindow || depthTest || object)) {
      ds->MakeStorage();  // changes the framebuffer binding
      applied_.valid = false;
    }
    if (!ds->HasStorage()) ds = nullptr;
  }
  GLuint depthName = ds ? ds->renderbuffer() : 0;
  if (rt == backBuffer_ && home_ == BackBufferHome::kWindow) {
    if (depthTest && depthName) MoveBackBufferToTexture();
    if (home_ == BackBufferHome::kWindow && !object) {
      // Whatever is drawn now may change the window's one colour (a clear sets it again).
      windowCleared_.reset();
      if (!runtime_->MakeCurrent(window_)) return false;
      if (applied_.valid && applied_.window) return true;
      glBindFramebuffer(GL_FRAMEBUFFER, 0);
      ++stats_.glStateCalls;
      applied_.fboColor = 0;
      applied_.fboLevel = 0;
      applied_.fboDepth = 0;
      applied_.window = true;
      applied_.valid = true;
      SetTargetRows(true, rt->height());
      return true;
    }
  }
  runtime_->MakeCurrentAny();
  // A render target's storage comes with the first framebuffer that draws or clears in it.
  if (!rt->HasStorage()) {
    if (!rt->MakeStorage()) return false;
    applied_.valid = false;
  }
  if (applied_.valid && !applied_.window && applied_.fboColor == rt->texture()->name() &&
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
  applied_.window = false;
  applied_.valid = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  if (!applied_.valid) sw::Log(sw::LogLevel::kWarning, "Direct3D: render target cannot be drawn to");
  SetTargetRows(false, rt->height());
  return applied_.valid;
}

void GlDevice::SetTargetRows(bool window, UINT height) {
  // Drawn into the window the same way as into a texture, with GL's window y running
  // downwards: the picture stands upright and every pixel is rasterised as in a texture.
  const GLenum origin = window ? GL_UPPER_LEFT : GL_LOWER_LEFT;
  if (applied_.clipOrigin != origin) {
    glClipControl(origin, GL_NEGATIVE_ONE_TO_ONE);
    applied_.clipOrigin = origin;
    ++stats_.glStateCalls;
  }
  if (targetInWindow_ == window && targetHeight_ == height) return;
  targetInWindow_ = window;
  targetHeight_ = height;
  // The viewport's and the scissor's rows follow the row order.
  applied_.viewport = Applied{}.viewport;
  applied_.scissor = Applied{}.scissor;
}

std::vector<DWORD> GlDevice::ReadPixels(IDirect3DSurface9* surface, UINT* width, UINT* height) {
  GlSurface* s = AsGlSurface(surface);
  if (!s || !s->texture() || !(s->texture()->usage() & D3DUSAGE_RENDERTARGET)) return {};
  const UINT w = s->width(), h = s->height();
  std::vector<DWORD> px(static_cast<size_t>(w) * h);
  const bool window = s == backBuffer_ && home_ == BackBufferHome::kWindow;
  if (window) {
    if (!runtime_->MakeCurrent(window_)) return {};
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  } else {
    runtime_->MakeCurrentAny();
    if (!s->MakeStorage()) return {};
    glBindFramebuffer(GL_READ_FRAMEBUFFER, readFbo_);
    glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D,
                           s->texture()->name(), static_cast<GLint>(s->level()));
  }
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  glPixelStorei(GL_PACK_ROW_LENGTH, 0);
  glReadPixels(0, 0, static_cast<GLsizei>(w), static_cast<GLsizei>(h), GL_BGRA,
               GL_UNSIGNED_INT_8_8_8_8_REV, px.data());
  glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo_);
  // The window's rows run bottom-up.
  if (window)
    for (UINT y = 0; y < h / 2; ++y)
      std::swap_ranges(px.begin() + static_cast<long>(y) * w, px.begin() + static_cast<long>(y + 1) * w,
                       px.begin() + static_cast<long>(h - 1 - y) * w);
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

HRESULT GlDevice::Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR color, float z,
                        DWORD stencil) {
  // Clear reaches the viewport's pixels, and of those only the scissor rectangle's while
  // the scissor test is on.
  const D3DVIEWPORT9& vp = state_.viewport;
  LONG vx0 = static_cast<LONG>(vp.X), vy0 = static_cast<LONG>(vp.Y);
  LONG vx1 = vx0 + static_cast<LONG>(vp.Width), vy1 = vy0 + static_cast<LONG>(vp.Height);
  if (state_.render[D3DRS_SCISSORTESTENABLE]) {
    const RECT& sc = state_.scissor;
    vx0 = std::max(vx0, sc.left); vy0 = std::max(vy0, sc.top);
    vx1 = std::min(vx1, sc.right); vy1 = std::min(vy1, sc.bottom);
  }
  // Whether this clear reaches every pixel of a w x h surface.
  const auto clearsAll = [&](UINT w, UINT h) {
    return (!count || !rects) && vx0 <= 0 && vy0 <= 0 && vx1 >= static_cast<LONG>(w) &&
           vy1 >= static_cast<LONG>(h);
  };
  GlSurface* rt = AsGlSurface(renderTarget_.Get());
  GlSurface* ds = rt && rt->texture() ? ServingDepth(rt) : nullptr;
  // A surface still without storage only remembers a clear of all of it.
  const bool depthLater = ds && !ds->HasStorage() && clearsAll(ds->width(), ds->height()) &&
                          rt->width() >= ds->width() && rt->height() >= ds->height();
  const bool depthClear = ds && (flags & (D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL));
  const auto depthClearLater = [&] {
    const DWORD s = stencil;
    ds->ClearLater(nullptr, flags & D3DCLEAR_ZBUFFER ? &z : nullptr,
                   flags & D3DCLEAR_STENCIL ? &s : nullptr);
  };
  if (rt && rt->texture() && !rt->HasStorage() &&
      !(rt == backBuffer_ && home_ == BackBufferHome::kWindow) &&
      (!(flags & D3DCLEAR_TARGET) || clearsAll(rt->width(), rt->height())) &&
      (!depthClear || depthLater)) {
    float c[4];
    ColorToFloats(color, c);
    if (flags & D3DCLEAR_TARGET) rt->ClearLater(c, nullptr, nullptr);
    if (depthClear) depthClearLater();
    return D3D_OK;
  }
  if (!BindTarget(false, false, true)) return D3DERR_INVALIDCALL;
  if (flags & (D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL)) {
    if (ds && !ds->HasStorage()) {
      if (depthLater) {
        depthClearLater();
        flags &= ~static_cast<DWORD>(D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL);
        if (!(flags & D3DCLEAR_TARGET)) return D3D_OK;
      } else {
        const bool made = ds->MakeStorage();  // changes the framebuffer binding
        applied_.valid = false;
        if (!made || !BindTarget()) return D3DERR_INVALIDCALL;
      }
    }
  }
  // A back buffer drawn in the window keeps its depth surface in the framebuffer object.
  if (applied_.window && (flags & (D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL))) {
    if (flags & D3DCLEAR_TARGET) {
      const HRESULT hr = Clear(count, rects, D3DCLEAR_TARGET, color, z, stencil);
      if (FAILED(hr)) return hr;
    }
    if (!BindTarget(false, true)) return D3DERR_INVALIDCALL;
    flags &= ~static_cast<DWORD>(D3DCLEAR_TARGET);
  }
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
  glEnable(GL_SCISSOR_TEST);
  auto clearRect = [&](LONG x0, LONG y0, LONG x1, LONG y1) {
    x0 = std::max(x0, vx0); y0 = std::max(y0, vy0);
    x1 = std::min(x1, vx1); y1 = std::min(y1, vy1);
    if (x1 <= x0 || y1 <= y0) return;
    glScissor(x0, TargetRow(y0, y1 - y0), x1 - x0, y1 - y0);
    glClear(mask);
  };
  if (count && rects) {
    for (DWORD i = 0; i < count; ++i) clearRect(rects[i].x1, rects[i].y1, rects[i].x2, rects[i].y2);
  } else {
    clearRect(vx0, vy0, vx1, vy1);
    // The whole window in one colour; it has no alpha, so a copy of it would read alpha 1.
    if (applied_.window && (mask & GL_COLOR_BUFFER_BIT) && rt && clearsAll(rt->width(), rt->height())) {
      float c[4];
      ColorToFloats(color, c);
      windowCleared_ = std::array<float, 4>{c[0], c[1], c[2], 1.0f};
    }
  }
  glDisable(GL_SCISSOR_TEST);
  // The draws' scissor state is given to GL again.
  applied_.scissorTest = 0;
  applied_.scissor = Applied{}.scissor;
  return D3D_OK;
}

}  // namespace sw::d3d9
