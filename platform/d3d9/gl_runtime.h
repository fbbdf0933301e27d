// The one OpenGL 3.3 core context that every device of the process draws with. It is
// made on a hidden window of its own and made current with a device's window when that
// device works, so that all devices share one object namespace, and with it one cache
// of shaders and programs.
#pragma once

#include <functional>
#include <memory>
#include <optional>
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

  // A device draws its picture in window: where windows do not keep their pictures when
  // left (keepsWhenLeft_), moveOut is called, with our context still current on window, before the context
  // goes anywhere else (another window, the hidden one, another context), and the hold ends.
  void HoldPicture(SDL_Window* window, std::function<void()> moveOut);
  // Ends window's hold, if it has one, without calling it.
  void LetGoOfPicture(SDL_Window* window);

  // The shaders and programs of the context (use them with the context current).
  FfpProgramCache& programs() { return *programs_; }

  // Whether GL reads a band of a texture level's rows alone (glGetTextureSubImage).
  bool readsTextureRows() const { return readsTextureRows_; }

  const char* renderer() const;
  const char* vendor() const;

 private:
  GlRuntime() = default;
  // How the window our context is current on keeps its picture when presented.
  KeepingPresent HowWindowKeeps();
  // SDL_GL_MakeCurrent, first moving a held picture out of a window that is being left.
  int Bind(SDL_Window* window, void* context);
  // Clears window's back buffer, makes the context current on the hidden window and back,
  // and tells whether the clear colour is still there (all GL state as it was).
  bool ProbeKeepsWhenLeft(SDL_Window* window);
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
  // Whether a window's back buffer still holds its picture after our context was made
  // current on another drawable and back. Mesa's software rasteriser under GLX lets it go
  // (the buffer comes back new); pixel buffers keep theirs. Asked once, on the first
  // window that can keep its picture when presented; unknown until then.
  std::optional<bool> keepsWhenLeft_;
  // The window whose device's picture is in its back buffer, where leaving loses it.
  SDL_Window* holder_ = nullptr;
  std::function<void()> moveOut_;
};

}  // namespace sw::d3d9
