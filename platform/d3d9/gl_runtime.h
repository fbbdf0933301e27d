// The one OpenGL 3.3 core context that every device of the process draws with. It is
// made on a hidden window of its own and made current with a device's window when that
// device works, so that all devices share one object namespace.
#pragma once

#include <memory>

struct SDL_Window;

namespace sw::d3d9 {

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

  const char* renderer() const;
  const char* vendor() const;

 private:
  GlRuntime() = default;
  SDL_Window* hidden_ = nullptr;
  void* context_ = nullptr;
  SDL_Window* current_ = nullptr;
};

}  // namespace sw::d3d9
