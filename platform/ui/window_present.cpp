// Showing a window's painted image: a framebuffer blit on the shared OpenGL context for
// windows made for OpenGL (all of ours), the SDL window surface otherwise.
#include <SDL2/SDL.h>
#include <epoxy/gl.h>

#include <cstdio>
#include <memory>

#include "platform/d3d9/gl_runtime.h"
#include "platform/ui/gdi_context.h"
#include "platform/win32/sdl_window.h"
#include "platform/log.h"

namespace sw::ui {
namespace {

// Held for the rest of the process once painting used it, so that each paint does not
// make a new context.
std::shared_ptr<sw::d3d9::GlRuntime> Runtime() {
  static auto* held = new std::shared_ptr<sw::d3d9::GlRuntime>();
  if (!*held) *held = sw::d3d9::GlRuntime::Get();
  return *held;
}

bool PresentWithGl(SDL_Window* window, cairo_surface_t* image) {
  auto runtime = Runtime();
  bool ownContext = false;
  if (!runtime || !runtime->MakeCurrentForPresent(window, &ownContext)) return false;
  const int w = cairo_image_surface_get_width(image);
  const int h = cairo_image_surface_get_height(image);
  const int stride = cairo_image_surface_get_stride(image);

  GLint oldRead = 0, oldDraw = 0, oldTex = 0, oldRowLength = 0, oldAlign = 0;
  glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &oldRead);
  glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &oldDraw);
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &oldTex);
  glGetIntegerv(GL_UNPACK_ROW_LENGTH, &oldRowLength);
  glGetIntegerv(GL_UNPACK_ALIGNMENT, &oldAlign);
  GLboolean scissor = glIsEnabled(GL_SCISSOR_TEST);

  GLuint tex = 0, fbo = 0;
  glGenTextures(1, &tex);
  glBindTexture(GL_TEXTURE_2D, tex);
  glPixelStorei(GL_UNPACK_ROW_LENGTH, stride / 4);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  // Cairo's RGB24 pixels are 0x00RRGGBB words: B, G, R, x in memory.
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_BGRA, GL_UNSIGNED_BYTE,
               cairo_image_surface_get_data(image));
  glGenFramebuffers(1, &fbo);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo);
  glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, tex, 0);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
  glDisable(GL_SCISSOR_TEST);
  int dw = w, dh = h;
  SDL_GL_GetDrawableSize(window, &dw, &dh);
  // The image's first row is the top of the window.
  glBlitFramebuffer(0, 0, w, h, 0, dh, dw, 0, GL_COLOR_BUFFER_BIT, GL_NEAREST);
  SDL_GL_SwapWindow(window);

  glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(oldRead));
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(oldDraw));
  glDeleteFramebuffers(1, &fbo);
  glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(oldTex));
  glDeleteTextures(1, &tex);
  glPixelStorei(GL_UNPACK_ROW_LENGTH, oldRowLength);
  glPixelStorei(GL_UNPACK_ALIGNMENT, oldAlign);
  if (scissor) glEnable(GL_SCISSOR_TEST);
  return true;
}

void PresentWithSurface(SDL_Window* window, cairo_surface_t* image) {
  SDL_Surface* target = SDL_GetWindowSurface(window);
  if (!target) return;
  SDL_Surface* source = SDL_CreateRGBSurfaceWithFormatFrom(
      cairo_image_surface_get_data(image), cairo_image_surface_get_width(image),
      cairo_image_surface_get_height(image), 32, cairo_image_surface_get_stride(image),
      SDL_PIXELFORMAT_RGB888);
  if (!source) return;
  SDL_BlitSurface(source, nullptr, target, nullptr);
  SDL_FreeSurface(source);
  SDL_UpdateWindowSurface(window);
}

}  // namespace

void PresentWindowImage(HWND hwnd, cairo_surface_t* image) {
  SDL_Window* window = SdlWindowFromHwnd(hwnd);
  if (!window || !image) return;
  cairo_surface_flush(image);
  if (SDL_GetWindowFlags(window) & SDL_WINDOW_OPENGL) {
    if (!PresentWithGl(window, image))
      sw::Log(sw::LogLevel::kWarning, "painting: the window could not be shown through OpenGL");
    return;
  }
  PresentWithSurface(window, image);
}

}  // namespace sw::ui
