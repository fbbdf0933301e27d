#include "platform/d3d9/gl_runtime.h"

#include <SDL2/SDL.h>
#include <epoxy/gl.h>

#include <cstdio>
#include <mutex>

#include "platform/d3d9/ffp_program.h"
#include "platform/win32/sdl_window.h"
#include "platform/log.h"

// Last: the window-system headers define short macro names.
#include <epoxy/egl.h>
#include <epoxy/glx.h>

namespace sw::d3d9 {

std::shared_ptr<GlRuntime> GlRuntime::Get() {
  static std::mutex lock;
  static std::weak_ptr<GlRuntime> live;
  std::lock_guard<std::mutex> g(lock);
  if (auto r = live.lock()) return r;
  if (!EnsureSdlVideo()) return nullptr;
  // The pixel-format attributes stay at SDL's defaults (no alpha; depth and stencil are
  // in our own buffers anyway), so that windows made before this point, with those
  // defaults, get the same framebuffer configuration as our context.
  SDL_GL_ResetAttributes();
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_Window* hidden = SDL_CreateWindow("sceneweaver-gl", 0, 0, 1, 1,
                                        SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
  if (!hidden) {
    sw::Log(sw::LogLevel::kError, "Direct3D: no OpenGL window: %s", SDL_GetError());
    return nullptr;
  }
  SDL_GLContext ctx = SDL_GL_CreateContext(hidden);
  if (!ctx) {
    sw::Log(sw::LogLevel::kError, "Direct3D: no OpenGL 3.3 core context: %s", SDL_GetError());
    SDL_DestroyWindow(hidden);
    return nullptr;
  }
  if (epoxy_gl_version() < 33) {
    sw::Log(sw::LogLevel::kError, "Direct3D: OpenGL %d.%d is below 3.3", epoxy_gl_version() / 10,
                 epoxy_gl_version() % 10);
    SDL_GL_DeleteContext(ctx);
    SDL_DestroyWindow(hidden);
    return nullptr;
  }
  std::shared_ptr<GlRuntime> r(new GlRuntime());
  r->hidden_ = hidden;
  r->context_ = ctx;
  r->current_ = hidden;
  r->programs_ = std::make_unique<FfpProgramCache>();
  r->readsTextureRows_ = epoxy_gl_version() >= 45 || epoxy_has_gl_extension("GL_ARB_get_texture_sub_image");
  live = r;
  return r;
}

bool GlRuntime::MakeCurrentForPresent(SDL_Window* window, bool* own) {
  *own = false;
  for (const WindowContext& w : own_) {
    if (w.window != window) continue;
    if (Bind(window, w.context) != 0) return false;
    current_ = nullptr;
    *own = true;
    return true;
  }
  if (window == current_ && SDL_GL_GetCurrentContext() == context_) return true;
  if (Bind(window, context_) == 0) {
    current_ = window;
    return true;
  }
  // The window's framebuffer does not suit our context: give it one of its own.
  Bind(hidden_, context_);
  current_ = hidden_;
  SDL_GL_SetAttribute(SDL_GL_SHARE_WITH_CURRENT_CONTEXT, 1);
  SDL_GLContext ctx = SDL_GL_CreateContext(window);
  SDL_GL_SetAttribute(SDL_GL_SHARE_WITH_CURRENT_CONTEXT, 0);
  if (!ctx) {
    sw::Log(sw::LogLevel::kError, "Direct3D: cannot present to the window: %s", SDL_GetError());
    Bind(hidden_, context_);
    return false;
  }
  own_.push_back({window, ctx});
  current_ = nullptr;
  *own = true;
  return Bind(window, ctx) == 0;
}

void GlRuntime::ForgetWindow(SDL_Window* window) {
  for (size_t i = 0; i < own_.size(); ++i) {
    if (own_[i].window != window) continue;
    MakeCurrent(hidden_);
    SDL_GL_DeleteContext(static_cast<SDL_GLContext>(own_[i].context));
    own_.erase(own_.begin() + static_cast<long>(i));
    return;
  }
}

GlRuntime::KeepingPresent GlRuntime::HowPresentKeeps(SDL_Window* window) {
  for (const WindowContext& w : own_)
    if (w.window == window) return KeepingPresent::kNone;
  if (SDL_GL_GetCurrentContext() != context_ || current_ != window) {
    if (Bind(window, context_) != 0) {
      Bind(hidden_, context_);
      current_ = hidden_;
      return KeepingPresent::kNone;
    }
    current_ = window;
  }
  const KeepingPresent how = HowWindowKeeps();
  if (how != KeepingPresent::kNone && !keepsWhenLeft_) keepsWhenLeft_ = ProbeKeepsWhenLeft(window);
  return how;
}

GlRuntime::KeepingPresent GlRuntime::HowWindowKeeps() {
  if (epoxy_has_egl() && eglGetCurrentContext() != EGL_NO_CONTEXT) {
    const EGLDisplay display = eglGetCurrentDisplay();
    const EGLSurface surface = eglGetCurrentSurface(EGL_DRAW);
    // A pixel buffer is never swapped; only pixel buffers answer EGL_LARGEST_PBUFFER.
    EGLint largest = -1;
    if (eglQuerySurface(display, surface, EGL_LARGEST_PBUFFER, &largest) && largest != -1)
      return KeepingPresent::kSwap;
    EGLint behaviour = 0;
    if (eglQuerySurface(display, surface, EGL_SWAP_BEHAVIOR, &behaviour) &&
        behaviour == EGL_BUFFER_PRESERVED)
      return KeepingPresent::kSwap;
    return KeepingPresent::kNone;
  }
  // Otherwise only X11's GLX is asked (the library is loaded only there).
  const char* driver = SDL_GetCurrentVideoDriver();
  if (!driver || SDL_strcmp(driver, "x11") != 0) return KeepingPresent::kNone;
  Display* display = glXGetCurrentDisplay();
  GLXContext context = glXGetCurrentContext();
  if (!display || !context) return KeepingPresent::kNone;
  int screen = 0;
  glXQueryContext(display, context, GLX_SCREEN, &screen);
  return epoxy_has_glx_extension(display, screen, "GLX_MESA_copy_sub_buffer")
             ? KeepingPresent::kCopy : KeepingPresent::kNone;
}

void GlRuntime::PresentKeeping(SDL_Window* window, KeepingPresent how) {
  if (how != KeepingPresent::kCopy) {
    SDL_GL_SwapWindow(window);
    // Swapping a pixel buffer does nothing, not even a flush: without one the driver
    // would gather the commands of frame after frame (and their memory) until it ran out
    // of room. Nor does it wait for anything: a software renderer would queue frame
    // after frame for its drawing threads, each with its memory, and the resident size
    // would depend on how far the program ran ahead. Like a window's swap, this one
    // waits, for the picture presented before it: one frame is drawn while the next one
    // is made.
    GLsync drawn = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
    glFlush();
    if (lastSwapDrawn_) {
      GLsync before = static_cast<GLsync>(lastSwapDrawn_);
      constexpr GLuint64 kMostWait = 2'000'000'000;  // ns: a stalled driver does not hang us
      glClientWaitSync(before, 0, kMostWait);
      glDeleteSync(before);
    }
    lastSwapDrawn_ = drawn;
    return;
  }
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(window, &w, &h);
  glXCopySubBufferMESA(glXGetCurrentDisplay(), glXGetCurrentDrawable(), 0, 0, w, h);
}

void GlRuntime::HoldPicture(SDL_Window* window, std::function<void()> moveOut) {
  // No picture is drawn in a window before the question is answered.
  if (keepsWhenLeft_.value_or(true)) return;
  holder_ = window;
  moveOut_ = std::move(moveOut);
}

void GlRuntime::LetGoOfPicture(SDL_Window* window) {
  if (holder_ != window) return;
  holder_ = nullptr;
  moveOut_ = nullptr;
}

int GlRuntime::Bind(SDL_Window* window, void* context) {
  if (holder_ && (holder_ != window || context != context_) &&
      SDL_GL_GetCurrentWindow() == holder_ && SDL_GL_GetCurrentContext() == context_) {
    // The hold ends first, so that the move's own work here does not come back to it.
    std::function<void()> moveOut = std::move(moveOut_);
    LetGoOfPicture(holder_);
    moveOut();
  }
  return SDL_GL_MakeCurrent(window, static_cast<SDL_GLContext>(context));
}

bool GlRuntime::ProbeKeepsWhenLeft(SDL_Window* window) {
  GLint draw = 0, read = 0, pack = 0, readBuffer = 0;
  glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &draw);
  glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &read);
  glGetIntegerv(GL_PIXEL_PACK_BUFFER_BINDING, &pack);
  GLboolean mask[4] = {};
  glGetBooleanv(GL_COLOR_WRITEMASK, mask);
  GLfloat clear[4] = {};
  glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
  const GLboolean scissor = glIsEnabled(GL_SCISSOR_TEST);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glGetIntegerv(GL_READ_BUFFER, &readBuffer);
  glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
  glDisable(GL_SCISSOR_TEST);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  const GLubyte want[4] = {51, 102, 153, 255};
  glClearColor(want[0] / 255.0f, want[1] / 255.0f, want[2] / 255.0f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  SDL_GL_MakeCurrent(hidden_, static_cast<SDL_GLContext>(context_));
  SDL_GL_MakeCurrent(window, static_cast<SDL_GLContext>(context_));
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glReadBuffer(GL_BACK);
  GLubyte got[4] = {};
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  glReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, got);
  glReadBuffer(static_cast<GLenum>(readBuffer));
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(draw));
  glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(read));
  glBindBuffer(GL_PIXEL_PACK_BUFFER, static_cast<GLuint>(pack));
  glColorMask(mask[0], mask[1], mask[2], mask[3]);
  glClearColor(clear[0], clear[1], clear[2], clear[3]);
  if (scissor) glEnable(GL_SCISSOR_TEST);
  return got[0] == want[0] && got[1] == want[1] && got[2] == want[2];
}

GlRuntime::~GlRuntime() {
  // The programs go with the context current, before the context itself.
  SDL_GL_MakeCurrent(hidden_, static_cast<SDL_GLContext>(context_));
  if (lastSwapDrawn_) glDeleteSync(static_cast<GLsync>(lastSwapDrawn_));
  programs_.reset();
  SDL_GL_MakeCurrent(hidden_, nullptr);
  SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
  SDL_DestroyWindow(hidden_);
}

bool GlRuntime::MakeCurrent(SDL_Window* window) {
  if (!window) window = hidden_;
  if (window == current_ && current_ && SDL_GL_GetCurrentContext() == context_) return true;
  if (Bind(window, context_) != 0) {
    sw::Log(sw::LogLevel::kError, "Direct3D: cannot use the window for drawing: %s", SDL_GetError());
    Bind(hidden_, context_);
    current_ = hidden_;
    return false;
  }
  current_ = window;
  return true;
}

void GlRuntime::MakeCurrentAny() {
  if (SDL_GL_GetCurrentContext() != context_ || !current_) MakeCurrent(hidden_);
}

const char* GlRuntime::renderer() const {
  const GLubyte* s = glGetString(GL_RENDERER);
  return s ? reinterpret_cast<const char*>(s) : "OpenGL";
}

const char* GlRuntime::vendor() const {
  const GLubyte* s = glGetString(GL_VENDOR);
  return s ? reinterpret_cast<const char*>(s) : "";
}

}  // namespace sw::d3d9
