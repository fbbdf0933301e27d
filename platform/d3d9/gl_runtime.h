// The one OpenGL 3.3 core context that every device of the process draws with. It is
// made on a hidden window of its own and made current with a device's window when that
// device works, so that all devices share one object namespace, and with it one cache
// of shaders and programs.
#pragma once

#include <memory>
#include <vector>

struct SDL_Window;

namespace sw::d3d9 {

class FfpProgramCache;

class GlRuntime {
 public:
  // The process's runtime, made on first use; null when SDL video or a 3.3 core context
  // cannot be had.
  static std::shared_ptr<GlRuntime> Get();
  ~GlRuntime();

  // Makes the context current with window (the hidden window when null). Returns false
  // when SDL refuses.
  bool MakeCurrent(SDL_Window* window);
  // Makes the context current on its own hidden window, for work that does not draw to
  // a window (resource creation and deletion).
  void MakeCurrentAny();
  SDL_Window* current() const { return current_; }
  // Makes a context current on window for presenting to it: ours when the window's
  // framebuffer configuration allows, else a context of the window's own that shares our
  // textures (*own = true; framebuffer objects are then not shared). False when neither
  // can be had.
  bool MakeCurrentForPresent(SDL_Window* window, bool* own);
  // Frees the window's own context, if one was made (before the window goes).
  void ForgetWindow(SDL_Window* window);

  // How a window's back buffer can be presented so that it still holds the same picture
  // afterwards, which lets a device draw its frames straight into the window.
  enum class KeepingPresent {
    kNone,  // no way is known: the back buffer's contents are undefined after a swap
    kSwap,  // a swap leaves the back buffer as it is (a single-buffered or preserving surface)
    kCopy,  // copying the back buffer to the front, which leaves the back buffer alone
  };
  // Makes our context current on window and tells how presenting there keeps the picture;
  // kNone also when the window cannot take our context. (A copy to the front does not
  // wait for the vertical retrace.)
  KeepingPresent HowPresentKeeps(SDL_Window* window);
  // Presents the window, current with our context, the given way (not kNone).
  void PresentKeeping(SDL_Window* window, KeepingPresent how);

  // The shaders and programs of the context (use them with the context current).
  FfpProgramCache& programs() { return *programs_; }

  // Whether GL reads a band of a texture level's rows alone (glGetTextureSubImage).
  bool readsTextureRows() const { return readsTextureRows_; }

  const char* renderer() const;
  const char* vendor() const;

 private:
  GlRuntime() = default;
  SDL_Window* hidden_ = nullptr;
  void* context_ = nullptr;
  SDL_Window* current_ = nullptr;
  struct WindowContext {
    SDL_Window* window;
    void* context;
  };
  std::vector<WindowContext> own_;
  std::unique_ptr<FfpProgramCache> programs_;
  // Drawn when the last swap that does not wait for the picture was made (a GLsync).
  void* lastSwapDrawn_ = nullptr;
  bool readsTextureRows_ = false;
};

}  // namespace sw::d3d9
