/*
 * Builds a window icon surface from the program's RT_ICON resource: the bytes are decoded by the
 * image library, and only a first level in A8R8G8B8 is copied into a new SDL surface that the
 * caller frees. A missing resource, empty data, a failed decode or any other pixel format gives
 * null.
 */
#include "platform/win32/window_icon.h"

#include <SDL2/SDL.h>

#include <cstring>

#include "platform/d3dx9/image_record.h"
#include "platform/win32/resource.h"

SDL_Surface* IconSurfaceFromResources(WORD iconId) {
  HRSRC info = FindResourceW(nullptr, MAKEINTRESOURCEW(iconId), RT_ICON);
  if (!info) return nullptr;
  const DWORD size = SizeofResource(nullptr, info);
  const void* data = LockResource(LoadResource(nullptr, info));
  if (!data || size == 0) return nullptr;
  sw::image::Image image;
  if (FAILED(sw::image::DecodeImage(data, size, &image)) || image.levels.empty() ||
      image.format != sw::image::PixelFormat::A8R8G8B8)
    return nullptr;
  const sw::image::ImageLevel& level = image.levels[0];
  // A8R8G8B8 is B, G, R, A in memory: SDL's ARGB8888 on a little-endian machine.
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, static_cast<int>(level.width),
                                                        static_cast<int>(level.height), 32, SDL_PIXELFORMAT_ARGB8888);
  if (!surface) return nullptr;
  // Rows are copied one at a time because the surface pitch may be wider than width * 4 bytes.
  for (UINT y = 0; y < level.height; ++y)
    std::memcpy(static_cast<BYTE*>(surface->pixels) + static_cast<size_t>(y) * surface->pitch, level.Row(y),
                size_t{level.width} * 4);
  return surface;
}
