#include "platform/d3dx9/image_convert.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace sw::image {

namespace {

float Unit(DWORD v, DWORD max) { return static_cast<float>(v) / static_cast<float>(max); }

DWORD Quantise(float v, DWORD max) {
  v = std::clamp(v, 0.0f, 1.0f);
  return static_cast<DWORD>(v * static_cast<float>(max) + 0.5f);
}

// Signed value s in [-1, 1] from its stored integer, and its travelling form (s + 1) / 2.
float FromSigned(int v, int max) { return (std::max(-1.0f, float(v) / float(max)) + 1.0f) * 0.5f; }
int ToSigned(float c, int max) {
  float s = std::clamp(c * 2.0f - 1.0f, -1.0f, 1.0f);
  return static_cast<int>(std::lround(s * float(max)));
}

WORD Load16(const BYTE* p) { return static_cast<WORD>(p[0] | p[1] << 8); }
void Store16(BYTE* p, DWORD v) {
  p[0] = static_cast<BYTE>(v);
  p[1] = static_cast<BYTE>(v >> 8);
}

[[gnu::always_inline]] inline Rgba Read(PixelFormat f, const BYTE* p) {
  using F = PixelFormat;
  switch (f) {
    case F::A8R8G8B8:
      return {Unit(p[2], 255), Unit(p[1], 255), Unit(p[0], 255), Unit(p[3], 255)};
    case F::X8R8G8B8:
    case F::R8G8B8:
      return {Unit(p[2], 255), Unit(p[1], 255), Unit(p[0], 255), 1};
    case F::A8B8G8R8:
      return {Unit(p[0], 255), Unit(p[1], 255), Unit(p[2], 255), Unit(p[3], 255)};
    case F::X8B8G8R8:
      return {Unit(p[0], 255), Unit(p[1], 255), Unit(p[2], 255), 1};
    case F::R5G6B5: {
      WORD v = Load16(p);
      return {Unit(v >> 11, 31), Unit((v >> 5) & 63, 63), Unit(v & 31, 31), 1};
    }
    case F::A1R5G5B5:
    case F::X1R5G5B5: {
      WORD v = Load16(p);
      return {Unit((v >> 10) & 31, 31), Unit((v >> 5) & 31, 31), Unit(v & 31, 31),
              f == F::A1R5G5B5 ? float(v >> 15) : 1.0f};
    }
    case F::A4R4G4B4:
    case F::X4R4G4B4: {
      WORD v = Load16(p);
      return {Unit((v >> 8) & 15, 15), Unit((v >> 4) & 15, 15), Unit(v & 15, 15),
              f == F::A4R4G4B4 ? Unit(v >> 12, 15) : 1.0f};
    }
    case F::A8:
      return {0, 0, 0, Unit(p[0], 255)};
    case F::L8:
      return {Unit(p[0], 255), Unit(p[0], 255), Unit(p[0], 255), 1};
    case F::V8U8:
      return {FromSigned(static_cast<signed char>(p[0]), 127),
              FromSigned(static_cast<signed char>(p[1]), 127), 1, 1};
    case F::V16U16:
      return {FromSigned(static_cast<SHORT>(Load16(p)), 32767),
              FromSigned(static_cast<SHORT>(Load16(p + 2)), 32767), 1, 1};
    default:
      return {};
  }
}

[[gnu::always_inline]] inline void Write(PixelFormat f, const Rgba& c, BYTE* p) {
  using F = PixelFormat;
  switch (f) {
    case F::A8R8G8B8:
    case F::X8R8G8B8:
      p[0] = BYTE(Quantise(c.b, 255));
      p[1] = BYTE(Quantise(c.g, 255));
      p[2] = BYTE(Quantise(c.r, 255));
      p[3] = f == F::A8R8G8B8 ? BYTE(Quantise(c.a, 255)) : 0xFF;
      break;
    case F::R8G8B8:
      p[0] = BYTE(Quantise(c.b, 255));
      p[1] = BYTE(Quantise(c.g, 255));
      p[2] = BYTE(Quantise(c.r, 255));
      break;
    case F::A8B8G8R8:
    case F::X8B8G8R8:
      p[0] = BYTE(Quantise(c.r, 255));
      p[1] = BYTE(Quantise(c.g, 255));
      p[2] = BYTE(Quantise(c.b, 255));
      p[3] = f == F::A8B8G8R8 ? BYTE(Quantise(c.a, 255)) : 0xFF;
      break;
    case F::R5G6B5:
      Store16(p, Quantise(c.r, 31) << 11 | Quantise(c.g, 63) << 5 | Quantise(c.b, 31));
      break;
    case F::A1R5G5B5:
    case F::X1R5G5B5:
      Store16(p, (f == F::A1R5G5B5 ? Quantise(c.a, 1) : 1) << 15 | Quantise(c.r, 31) << 10 |
                     Quantise(c.g, 31) << 5 | Quantise(c.b, 31));
      break;
    case F::A4R4G4B4:
    case F::X4R4G4B4:
      Store16(p, (f == F::A4R4G4B4 ? Quantise(c.a, 15) : 15) << 12 | Quantise(c.r, 15) << 8 |
                     Quantise(c.g, 15) << 4 | Quantise(c.b, 15));
      break;
    case F::A8:
      p[0] = BYTE(Quantise(c.a, 255));
      break;
    case F::L8:
      p[0] = BYTE(Quantise(0.299f * c.r + 0.587f * c.g + 0.114f * c.b, 255));
      break;
    case F::V8U8:
      p[0] = static_cast<BYTE>(static_cast<signed char>(ToSigned(c.r, 127)));
      p[1] = static_cast<BYTE>(static_cast<signed char>(ToSigned(c.g, 127)));
      break;
    case F::V16U16:
      Store16(p, static_cast<WORD>(static_cast<SHORT>(ToSigned(c.r, 32767))));
      Store16(p + 2, static_cast<WORD>(static_cast<SHORT>(ToSigned(c.g, 32767))));
      break;
    default:
      break;
  }
}

struct Tap {
  UINT index;
  float weight;
};

// For each of dn output samples, the source samples of a tent filter that widens with
// the reduction, and their normalised weights; edges repeat the outermost sample.
std::vector<std::vector<Tap>> Taps(UINT sn, UINT dn) {
  std::vector<std::vector<Tap>> taps(dn);
  const float scale = float(sn) / float(dn);
  const float support = std::max(1.0f, scale);
  for (UINT d = 0; d < dn; ++d) {
    float centre = (float(d) + 0.5f) * scale - 0.5f;
    int lo = int(std::floor(centre - support)), hi = int(std::ceil(centre + support));
    float total = 0;
    for (int s = lo; s <= hi; ++s) {
      float w = 1.0f - std::fabs(float(s) - centre) / support;
      if (w <= 0) continue;
      taps[d].push_back({UINT(std::clamp(s, 0, int(sn) - 1)), w});
      total += w;
    }
    for (Tap& t : taps[d]) t.weight /= total;
  }
  return taps;
}

void Accumulate(Rgba& acc, const Rgba& s, float w) {
  acc.r += s.r * w;
  acc.g += s.g * w;
  acc.b += s.b * w;
  acc.a += s.a * w;
}

// Scales row by row: each source row is filtered horizontally as it is read, and each
// output row is filtered vertically from those and handed to `emit`. A horizontally
// scaled row is made when the first output row needs it and let go after the last one
// that does, so only the few rows under the vertical filter are held at a time.
template <class ReadRow, class EmitRow>
void ScaleRows(UINT sw, UINT sh, UINT dw, UINT dh, ReadRow read, EmitRow emit) {
  const auto tx = Taps(sw, dw), ty = Taps(sh, dh);
  std::vector<UINT> lastUse(sh, 0);
  for (UINT y = 0; y < dh; ++y)
    for (const Tap& t : ty[y]) lastUse[t.index] = y;
  std::vector<std::vector<Rgba>> wide(sh);
  std::vector<std::vector<Rgba>> spare;  // rows let go, reused for later ones
  std::vector<Rgba> row(sw), out(dw);
  auto scaled = [&](UINT sy) -> const Rgba* {
    std::vector<Rgba>& dst = wide[sy];
    if (dst.empty()) {
      if (!spare.empty()) {
        dst = std::move(spare.back());
        spare.pop_back();
        std::fill(dst.begin(), dst.end(), Rgba{});
      } else {
        dst.assign(dw, Rgba{});
      }
      read(sy, row.data());
      for (UINT x = 0; x < dw; ++x)
        for (const Tap& t : tx[x]) Accumulate(dst[x], row[t.index], t.weight);
    }
    return dst.data();
  };
  for (UINT y = 0; y < dh; ++y) {
    std::fill(out.begin(), out.end(), Rgba{});
    for (const Tap& t : ty[y]) {
      const Rgba* src = scaled(t.index);
      for (UINT x = 0; x < dw; ++x) Accumulate(out[x], src[x], t.weight);
    }
    emit(y, out.data());
    for (const Tap& t : ty[y])
      if (lastUse[t.index] == y && !wide[t.index].empty()) spare.push_back(std::move(wide[t.index]));
  }
}

// Scales and converts src into dst through readPixel and writePixel.
template <class ReadPixel, class WritePixel>
void ConvertWith(const PixelRect& src, const PixelRect& dst, ReadPixel readPixel, WritePixel writePixel) {
  const UINT sbpp = BytesPerPixel(src.format), dbpp = BytesPerPixel(dst.format);
  ScaleRows(
      src.width, src.height, dst.width, dst.height,
      [&](UINT y, Rgba* row) {
        const BYTE* p = src.bits + size_t{y} * src.pitch;
        for (UINT x = 0; x < src.width; ++x, p += sbpp) row[x] = readPixel(p);
      },
      [&](UINT y, const Rgba* row) {
        BYTE* p = dst.bits + size_t{y} * dst.pitch;
        for (UINT x = 0; x < dst.width; ++x, p += dbpp) writePixel(row[x], p);
      });
}

template <PixelFormat F>
struct ReadAs {
  Rgba operator()(const BYTE* p) const { return Read(F, p); }
};
template <PixelFormat F>
struct WriteAs {
  void operator()(const Rgba& c, BYTE* p) const { Write(F, c, p); }
};

// The picture formats of decoded files and of the textures made from them get the
// conversion for their pair compiled on its own, without a choice of format per pixel;
// the arithmetic is that of Read and Write either way.
template <class ReadPixel>
void ConvertTo(const PixelRect& src, const PixelRect& dst, ReadPixel readPixel) {
  using F = PixelFormat;
  switch (dst.format) {
    case F::A8R8G8B8: return ConvertWith(src, dst, readPixel, WriteAs<F::A8R8G8B8>{});
    case F::X8R8G8B8: return ConvertWith(src, dst, readPixel, WriteAs<F::X8R8G8B8>{});
    default:
      return ConvertWith(src, dst, readPixel, [f = dst.format](const Rgba& c, BYTE* p) { Write(f, c, p); });
  }
}

void ConvertScaled(const PixelRect& src, const PixelRect& dst) {
  using F = PixelFormat;
  switch (src.format) {
    case F::A8R8G8B8: return ConvertTo(src, dst, ReadAs<F::A8R8G8B8>{});
    case F::X8R8G8B8: return ConvertTo(src, dst, ReadAs<F::X8R8G8B8>{});
    case F::R8G8B8: return ConvertTo(src, dst, ReadAs<F::R8G8B8>{});
    case F::A8B8G8R8: return ConvertTo(src, dst, ReadAs<F::A8B8G8R8>{});
    case F::X8B8G8R8: return ConvertTo(src, dst, ReadAs<F::X8B8G8R8>{});
    case F::L8: return ConvertTo(src, dst, ReadAs<F::L8>{});
    default:
      return ConvertTo(src, dst, [f = src.format](const BYTE* p) { return Read(f, p); });
  }
}

}  // namespace

bool CanConvert(PixelFormat f) {
  return BytesPerPixel(f) != 0;
}

std::vector<Rgba> ReadPixels(const PixelRect& src) {
  std::vector<Rgba> out(size_t{src.width} * src.height);
  const UINT bpp = BytesPerPixel(src.format);
  for (UINT y = 0; y < src.height; ++y) {
    const BYTE* p = src.bits + size_t{y} * src.pitch;
    for (UINT x = 0; x < src.width; ++x, p += bpp) out[size_t{y} * src.width + x] = Read(src.format, p);
  }
  return out;
}

void WritePixels(const std::vector<Rgba>& pixels, const PixelRect& dst) {
  const UINT bpp = BytesPerPixel(dst.format);
  for (UINT y = 0; y < dst.height; ++y) {
    BYTE* p = dst.bits + size_t{y} * dst.pitch;
    for (UINT x = 0; x < dst.width; ++x, p += bpp) Write(dst.format, pixels[size_t{y} * dst.width + x], p);
  }
}

std::vector<Rgba> Resample(const std::vector<Rgba>& src, UINT sw, UINT sh, UINT dw, UINT dh) {
  if (sw == dw && sh == dh) return src;
  std::vector<Rgba> out(size_t{dw} * dh);
  ScaleRows(
      sw, sh, dw, dh,
      [&](UINT y, Rgba* row) { std::copy_n(&src[size_t{y} * sw], sw, row); },
      [&](UINT y, const Rgba* row) { std::copy_n(row, dw, &out[size_t{y} * dw]); });
  return out;
}

bool ConvertRect(const PixelRect& src, const PixelRect& dst) {
  if (!CanConvert(src.format) || !CanConvert(dst.format) || !src.width || !src.height ||
      !dst.width || !dst.height)
    return false;
  if (src.format == dst.format && src.width == dst.width && src.height == dst.height) {
    const size_t row = size_t{src.width} * BytesPerPixel(src.format);
    for (UINT y = 0; y < src.height; ++y)
      std::memmove(dst.bits + size_t{y} * dst.pitch, src.bits + size_t{y} * src.pitch, row);
    return true;
  }
  ConvertScaled(src, dst);
  return true;
}

std::vector<Rgba> ComputeNormals(const std::vector<Rgba>& heights, UINT w, UINT h, int channel,
                                 float amplitude) {
  auto height = [&](UINT x, UINT y) {
    const Rgba& c = heights[size_t{y} * w + x];
    switch (channel) {
      case 0: return c.r;
      case 1: return c.g;
      case 2: return c.b;
      case 3: return c.a;
      default: return 0.299f * c.r + 0.587f * c.g + 0.114f * c.b;
    }
  };
  std::vector<Rgba> out(size_t{w} * h);
  for (UINT y = 0; y < h; ++y) {
    for (UINT x = 0; x < w; ++x) {
      float dx = (height((x + 1) % w, y) - height((x + w - 1) % w, y)) * 0.5f * amplitude;
      float dy = (height(x, (y + 1) % h) - height(x, (y + h - 1) % h)) * 0.5f * amplitude;
      float len = std::sqrt(dx * dx + dy * dy + 1.0f);
      out[size_t{y} * w + x] = {(-dx / len + 1) * 0.5f, (-dy / len + 1) * 0.5f,
                                (1 / len + 1) * 0.5f, 1};
    }
  }
  return out;
}

}  // namespace sw::image
