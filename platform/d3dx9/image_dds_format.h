// Layout constants of the DDS file header, shared by the DDS reader and writer.
#pragma once

#include "platform/win32/wintypes.h"

namespace sw::image::dds {

constexpr DWORD kMagic = MAKEFOURCC('D', 'D', 'S', ' ');
constexpr DWORD kHeaderSize = 124;  // after the magic
constexpr DWORD kPixelFormatSize = 32;

// Header flags.
constexpr DWORD kCaps = 0x1, kHeight = 0x2, kWidth = 0x4, kPitch = 0x8, kPixelFormat = 0x1000,
                kMipMapCount = 0x20000, kLinearSize = 0x80000;
// Pixel format flags.
constexpr DWORD kAlphaPixels = 0x1, kAlpha = 0x2, kFourCC = 0x4, kRgb = 0x40,
                kLuminance = 0x20000, kBumpDuDv = 0x80000;
// Caps.
constexpr DWORD kCapsComplex = 0x8, kCapsTexture = 0x1000, kCapsMipMap = 0x400000;
constexpr DWORD kCaps2CubeMap = 0x200, kCaps2Volume = 0x200000;

}  // namespace sw::image::dds
