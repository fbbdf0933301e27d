#include "platform/d3dx9/image_convert.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <exception>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <type_traits>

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
// the reduction, and their normalised weights; edges repeat the outermost sample. The
// taps of output d are taps[first[d]] up to taps[first[d + 1]].
struct TapTable {
  std::vector<UINT> first;
  std::vector<Tap> taps;
};

TapTable Taps(UINT sn, UINT dn) {
  TapTable table;
  table.first.reserve(size_t{dn} + 1);
  const float scale = float(sn) / float(dn);
  const float support = std::max(1.0f, scale);
  for (UINT d = 0; d < dn; ++d) {
    table.first.push_back(static_cast<UINT>(table.taps.size()));
    float centre = (float(d) + 0.5f) * scale - 0.5f;
    int lo = int(std::floor(centre - support)), hi = int(std::ceil(centre + support));
    float total = 0;
    for (int s = lo; s <= hi; ++s) {
      float w = 1.0f - std::fabs(float(s) - centre) / support;
      if (w <= 0) continue;
      table.taps.push_back({UINT(std::clamp(s, 0, int(sn) - 1)), w});
      total += w;
    }
    for (size_t i = table.first.back(); i < table.taps.size(); ++i) table.taps[i].weight /= total;
  }
  table.first.push_back(static_cast<UINT>(table.taps.size()));
  return table;
}

// The taps of every output as many as the most any has, in a plain array of `count` per
// output: the added ones weigh nothing and name the output's last sample, so the sums
// stay what they were (adding zero changes no sum of finite samples).
struct EvenTaps {
  UINT count = 0;
  std::vector<Tap> taps;
};

EvenTaps Evened(const TapTable& table) {
  EvenTaps even;
  const size_t n = table.first.size() - 1;
  for (size_t d = 0; d < n; ++d) even.count = std::max(even.count, table.first[d + 1] - table.first[d]);
  even.taps.reserve(n * even.count);
  for (size_t d = 0; d < n; ++d) {
    const UINT from = table.first[d], to = table.first[d + 1];
    for (UINT i = from; i < to; ++i) even.taps.push_back(table.taps[i]);
    const UINT last = to > from ? table.taps[to - 1].index : 0;
    for (UINT i = to - from; i < even.count; ++i) even.taps.push_back({last, 0.0f});
  }
  return even;
}

// The four channels of an Rgba worked on at once: each lane does the arithmetic of the
// channel alone, in the same order, so the sums are those of one channel at a time.
typedef float Lanes __attribute__((vector_size(16)));
static_assert(sizeof(Rgba) == sizeof(Lanes));

[[gnu::always_inline]] inline Lanes LoadLanes(const Rgba& c) {
  Lanes v;
  std::memcpy(&v, &c, sizeof v);
  return v;
}
[[gnu::always_inline]] inline void StoreLanes(Rgba& c, Lanes v) { std::memcpy(static_cast<void*>(&c), &v, sizeof v); }

// The weighted sum, tap after tap from zero, of the samples the taps name.
template <class Sample>
[[gnu::always_inline]] inline Lanes Filter(const Tap* tap, const Tap* end, Sample sample) {
  Lanes acc = {0, 0, 0, 0};
  for (; tap != end; ++tap) acc += sample(tap->index) * tap->weight;
  return acc;
}
template <UINT N, class Sample>
[[gnu::always_inline]] inline Lanes FilterN(const Tap* tap, Sample sample) {
  Lanes acc = {0, 0, 0, 0};
  for (UINT i = 0; i < N; ++i) acc += sample(tap[i].index) * tap[i].weight;
  return acc;
}

// out[x] for x < dw: the filter of the `count` taps from taps[x * stride] over sample(x, i).
template <class Sample>
void FilterRow(UINT count, UINT stride, const Tap* taps, UINT dw, Rgba* out, Sample sample) {
  auto each = [&](auto n) {
    for (UINT x = 0; x < dw; ++x)
      StoreLanes(out[x], FilterN<decltype(n)::value>(taps + size_t{x} * stride,
                                                     [&](UINT i) { return sample(x, i); }));
  };
  switch (count) {
    case 1: return each(std::integral_constant<UINT, 1>{});
    case 2: return each(std::integral_constant<UINT, 2>{});
    case 3: return each(std::integral_constant<UINT, 3>{});
    case 4: return each(std::integral_constant<UINT, 4>{});
    default:
      for (UINT x = 0; x < dw; ++x) {
        const Tap* first = taps + size_t{x} * stride;
        StoreLanes(out[x], Filter(first, first + count, [&](UINT i) { return sample(x, i); }));
      }
  }
}

std::atomic<BandAllocationHook> g_bandAllocation{nullptr};

void BeforeBandAllocation(UINT firstRow) {
  if (const BandAllocationHook hook = g_bandAllocation.load(std::memory_order_relaxed)) hook(firstRow);
}

// Output rows y0 up to y1 of ScaleRows, reading through a copy of `read` of their own.
template <class ReadRow, class EmitRow>
void ScaleBand(const EvenTaps& xeven, const TapTable& ty, UINT sw, UINT sh, UINT dw, UINT y0, UINT y1,
               ReadRow read, EmitRow& emit) {
  BeforeBandAllocation(y0);
  std::vector<UINT> lastUse(sh, 0);
  for (UINT y = y0; y < y1; ++y)
    for (UINT i = ty.first[y]; i < ty.first[y + 1]; ++i) lastUse[ty.taps[i].index] = y;
  std::vector<std::vector<Rgba>> wide(sh);
  std::vector<std::vector<Rgba>> spare;  // rows let go, reused for later ones
  std::vector<Rgba> row(sw), out(dw);
  auto scaled = [&](UINT sy) -> const Rgba* {
    std::vector<Rgba>& dst = wide[sy];
    if (dst.empty()) {
      if (!spare.empty()) {
        dst = std::move(spare.back());
        spare.pop_back();
      } else {
        BeforeBandAllocation(y0);
        dst.resize(dw);
      }
      read(sy, row.data());
      const Rgba* in = row.data();
      FilterRow(xeven.count, xeven.count, xeven.taps.data(), dw, dst.data(),
                [in](UINT, UINT i) { return LoadLanes(in[i]); });
    }
    return dst.data();
  };
  constexpr UINT kMostRows = 8;  // vertical taps held in place; more are rare (large reductions)
  for (UINT y = y0; y < y1; ++y) {
    const Tap* first = ty.taps.data() + ty.first[y];
    const Tap* last = ty.taps.data() + ty.first[y + 1];
    const UINT n = static_cast<UINT>(last - first);
    if (n <= kMostRows) {
      const Rgba* rows[kMostRows];
      Tap taps[kMostRows];
      for (UINT i = 0; i < n; ++i) {
        rows[i] = scaled(first[i].index);
        taps[i] = {i, first[i].weight};
      }
      // The same taps for every x, taps[i] naming rows[i]: a stride of 0.
      FilterRow(n, 0, taps, dw, out.data(), [&rows](UINT x, UINT i) { return LoadLanes(rows[i][x]); });
    } else {
      std::fill(out.begin(), out.end(), Rgba{});
      for (const Tap* t = first; t != last; ++t) {
        const Rgba* src = scaled(t->index);
        for (UINT x = 0; x < dw; ++x) StoreLanes(out[x], LoadLanes(out[x]) + LoadLanes(src[x]) * t->weight);
      }
    }
    emit(y, out.data());
    for (const Tap* t = first; t != last; ++t)
      if (lastUse[t->index] == y && !wide[t->index].empty()) spare.push_back(std::move(wide[t->index]));
  }
}

// A thread running work, or, when no thread can be made, work done here and no thread.
// The thread is joined when it is let go, also when its maker leaves by an exception.
template <class Work>
std::jthread StartOrRun(Work work) {
  try {
    return std::jthread(work);
  } catch (const std::system_error&) {
  } catch (const std::bad_alloc&) {
  }
  work();
  return std::jthread();
}

// Runs work, keeping what it throws in `thrown` for the thread that waits for it: an
// exception must not leave a thread of its own.
template <class Work>
void Keeping(const Work& work, std::exception_ptr& thrown) noexcept {
  try {
    work();
  } catch (...) {
    thrown = std::current_exception();
  }
}

// Runs a and b at once, b on a thread of its own; one after the other when no thread
// can be made. What either throws is thrown here once both have stopped.
struct OnTwoThreads {
  template <class A, class B>
  void operator()(A a, B b) const {
    std::exception_ptr thrown;
    {
      std::jthread second = StartOrRun([b, &thrown] { Keeping(b, thrown); });
      a();
    }
    if (thrown) std::rethrow_exception(thrown);
  }
};

// Scales row by row: each source row is filtered horizontally as it is read, and each
// output row is filtered vertically from those and handed to `emit`. A horizontally
// scaled row is made when the first output row needs it and let go after the last one
// that does, so only the few rows under the vertical filter are held at a time. Each
// band of output rows below asks for the source rows it needs once each, from the top down.
//
// Large pictures are scaled in two bands of output rows, run by `together` (at once, as
// OnTwoThreads does): each output row is worked out as it would be alone, so the bytes are
// the same. Each band reads through its own copy of `read`.
template <class ReadRow, class EmitRow, class Together>
void ScaleRows(UINT sw, UINT sh, UINT dw, UINT dh, ReadRow read, EmitRow emit, Together together) {
  const TapTable tx = Taps(sw, dw), ty = Taps(sh, dh);
  const EvenTaps xeven = Evened(tx);
  constexpr size_t kBandedFrom = size_t{1} << 20;  // output pixels
  if (size_t{dw} * dh >= kBandedFrom && dh >= 2) {
    const UINT half = dh / 2;
    together([&] { ScaleBand(xeven, ty, sw, sh, dw, 0, half, read, emit); },
             [&] { ScaleBand(xeven, ty, sw, sh, dw, half, dh, read, emit); });
    return;
  }
  ScaleBand(xeven, ty, sw, sh, dw, 0, dh, read, emit);
}

// A source picture: its format and size, where its rows are, and how its two bands of
// output rows are run (see ScaleRows).
template <class Rows, class Together = OnTwoThreads>
struct Source {
  PixelFormat format;
  UINT width, height;
  Rows rows;  // rows(y): the bytes of row y
  Together together;
};

// The rows of a picture in memory.
struct RectRows {
  const BYTE* bits;
  UINT pitch;
  const BYTE* operator()(UINT y) const { return bits + size_t{y} * pitch; }
};

Source<RectRows> SourceOf(const PixelRect& r) { return {r.format, r.width, r.height, {r.bits, r.pitch}, {}}; }

// Scales and converts src into dst through readPixel and writePixel.
template <class S, class ReadPixel, class WritePixel>
void ConvertWith(const S& src, const PixelRect& dst, ReadPixel readPixel, WritePixel writePixel) {
  const UINT sbpp = BytesPerPixel(src.format), dbpp = BytesPerPixel(dst.format);
  ScaleRows(
      src.width, src.height, dst.width, dst.height,
      [rows = src.rows, readPixel, sw = src.width, sbpp](UINT y, Rgba* row) mutable {
        const BYTE* p = rows(y);
        for (UINT x = 0; x < sw; ++x, p += sbpp) row[x] = readPixel(p);
      },
      [&](UINT y, const Rgba* row) {
        BYTE* p = dst.bits + size_t{y} * dst.pitch;
        for (UINT x = 0; x < dst.width; ++x, p += dbpp) writePixel(row[x], p);
      },
      src.together);
}

template <PixelFormat F>
struct ReadAs {
  Rgba operator()(const BYTE* p) const { return Read(F, p); }
};
template <PixelFormat F>
struct WriteAs {
  void operator()(const Rgba& c, BYTE* p) const { Write(F, c, p); }
};

// Unit(v, 255) of every byte, looked up.
struct ByteUnits {
  float of[256];
  ByteUnits() {
    for (DWORD v = 0; v < 256; ++v) of[v] = Unit(v, 255);
  }
};
const ByteUnits& Units() {
  static const ByteUnits units;
  return units;
}

// The 8-bit formats with red, green and blue in bytes 2, 1 and 0: the same values as
// Read and Write, the four channels at once.
template <>
struct ReadAs<PixelFormat::A8R8G8B8> {
  const float* unit = Units().of;
  Rgba operator()(const BYTE* p) const { return {unit[p[2]], unit[p[1]], unit[p[0]], unit[p[3]]}; }
};
template <>
struct ReadAs<PixelFormat::X8R8G8B8> {
  const float* unit = Units().of;
  Rgba operator()(const BYTE* p) const { return {unit[p[2]], unit[p[1]], unit[p[0]], 1}; }
};

typedef int IntLanes __attribute__((vector_size(16)));

// Quantise(channel, 255) of each lane.
[[gnu::always_inline]] inline IntLanes QuantiseBytes(Lanes v) {
  const Lanes zero = {0, 0, 0, 0}, one = {1, 1, 1, 1};
  v = v < zero ? zero : v;
  v = one < v ? one : v;
  return __builtin_convertvector(v * 255.0f + 0.5f, IntLanes);
}

typedef BYTE ByteLanes __attribute__((vector_size(4)));

// Blue, green, red and alpha (or 0xFF) in bytes 0 to 3.
template <bool kAlpha>
[[gnu::always_inline]] inline void WriteBgra(const Rgba& c, BYTE* p) {
  IntLanes q = QuantiseBytes(LoadLanes(c));
  if (!kAlpha) q[3] = 0xFF;
  const ByteLanes bytes = __builtin_convertvector(__builtin_shufflevector(q, q, 2, 1, 0, 3), ByteLanes);
  std::memcpy(p, &bytes, sizeof bytes);
}

template <>
struct WriteAs<PixelFormat::A8R8G8B8> {
  void operator()(const Rgba& c, BYTE* p) const { WriteBgra<true>(c, p); }
};
template <>
struct WriteAs<PixelFormat::X8R8G8B8> {
  void operator()(const Rgba& c, BYTE* p) const { WriteBgra<false>(c, p); }
};

// The picture formats of decoded files and of the textures made from them get the
// conversion for their pair compiled on its own, without a choice of format per pixel;
// the arithmetic is that of Read and Write either way.
template <class S, class ReadPixel>
void ConvertTo(const S& src, const PixelRect& dst, ReadPixel readPixel) {
  using F = PixelFormat;
  switch (dst.format) {
    case F::A8R8G8B8: return ConvertWith(src, dst, readPixel, WriteAs<F::A8R8G8B8>{});
    case F::X8R8G8B8: return ConvertWith(src, dst, readPixel, WriteAs<F::X8R8G8B8>{});
    default:
      return ConvertWith(src, dst, readPixel, [f = dst.format](const Rgba& c, BYTE* p) { Write(f, c, p); });
  }
}

template <class S>
void ConvertScaled(const S& src, const PixelRect& dst) {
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

void SetBandAllocationHookForTesting(BandAllocationHook hook) { g_bandAllocation.store(hook); }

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
      [&](UINT y, const Rgba* row) { std::copy_n(row, dw, &out[size_t{y} * dw]); }, OnTwoThreads{});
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
  ConvertScaled(SourceOf(src), dst);
  return true;
}

namespace {

// The reads of a RowSource, all made on the thread that made this one (a device's
// surfaces are read on its own thread): other threads hand theirs over and wait.
class OwnedReads {
 public:
  explicit OwnedReads(RowSource& src) : src_(src), owner_(std::this_thread::get_id()) {}

  bool Read(UINT first, const PixelRect& into) {
    if (std::this_thread::get_id() == owner_) return src_.ReadRows(first, into);
    std::unique_lock<std::mutex> lock(mutex_);
    Ask ask{first, into};
    asks_.push_back(&ask);
    changed_.notify_all();
    changed_.wait(lock, [&] { return ask.done; });
    return ask.ok;
  }
  // Another thread's work is over.
  void Finished() {
    std::lock_guard<std::mutex> lock(mutex_);
    ++finished_;
    changed_.notify_all();
  }
  // On the owner: makes the reads asked for until `threads` have finished. A read that
  // throws fails, as do the ones after it, and what it threw is thrown once the threads
  // have finished.
  void Serve(int threads) {
    std::exception_ptr thrown;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      for (;;) {
        for (Ask* ask : asks_) {
          if (!thrown) Keeping([this, ask] { ask->ok = src_.ReadRows(ask->first, ask->into); }, thrown);
          ask->done = true;
        }
        if (!asks_.empty()) changed_.notify_all();
        asks_.clear();
        if (finished_ >= threads) break;
        changed_.wait(lock);
      }
    }
    if (thrown) std::rethrow_exception(thrown);
  }

 private:
  struct Ask {
    UINT first;
    PixelRect into;
    bool done = false, ok = false;
  };
  RowSource& src_;
  const std::thread::id owner_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<Ask*> asks_;
  int finished_ = 0;
};

// Runs a and b on threads of their own while this thread makes their reads; on this
// thread, one after the other, what no thread can be made for. What a read or either
// of them throws is thrown here once both have stopped.
struct ServingReads {
  OwnedReads* reads;
  template <class A, class B>
  void operator()(A a, B b) const {
    std::exception_ptr thrown[2];
    auto start = [this](auto work, std::exception_ptr& into) {
      return StartOrRun([this, work, &into] {
        Keeping(work, into);
        reads->Finished();
      });
    };
    {
      std::jthread first = start(a, thrown[0]), second = start(b, thrown[1]);
      reads->Serve(2);
    }
    for (const std::exception_ptr& e : thrown)
      if (e) std::rethrow_exception(e);
  }
};

// The rows of a RowSource through a band of them in memory, read when a row outside it
// is asked for. Each copy holds a band of its own (made at its first read).
class BandRows {
 public:
  BandRows(OwnedReads& reads, const RowSource& src, UINT bandRows, std::atomic<bool>& failed)
      : reads_(&reads), format_(src.format), width_(src.width), height_(src.height), bandRows_(bandRows),
        pitch_(src.width * BytesPerPixel(src.format)), failed_(&failed) {}

  const BYTE* operator()(UINT y) {
    if (y < first_ || y - first_ >= count_) Read(y);
    return band_.data() + size_t{y - first_} * pitch_;
  }

 private:
  void Read(UINT y) {
    band_.resize(size_t{bandRows_} * pitch_);
    first_ = y;
    count_ = std::min(bandRows_, height_ - y);
    if (!reads_->Read(first_, {format_, band_.data(), pitch_, width_, count_})) {
      std::fill(band_.begin(), band_.end(), BYTE{0});
      failed_->store(true);
    }
  }

  OwnedReads* reads_;
  PixelFormat format_;
  UINT width_, height_, bandRows_, pitch_;
  std::atomic<bool>* failed_;
  std::vector<BYTE> band_;
  UINT first_ = 0, count_ = 0;
};

}  // namespace

bool ConvertRect(RowSource& src, const PixelRect& dst, UINT bandRows) {
  if (!CanConvert(src.format) || !CanConvert(dst.format) || !src.width || !src.height || !dst.width ||
      !dst.height || !bandRows)
    return false;
  if (src.format == dst.format && src.width == dst.width && src.height == dst.height) {
    // Straight into the destination's rows.
    for (UINT y = 0; y < src.height; y += bandRows) {
      PixelRect into = dst;
      into.bits += size_t{y} * dst.pitch;
      into.height = std::min(bandRows, src.height - y);
      if (!src.ReadRows(y, into)) return false;
    }
    return true;
  }
  OwnedReads reads(src);
  std::atomic<bool> failed{false};
  ConvertScaled(Source<BandRows, ServingReads>{src.format, src.width, src.height,
                                               BandRows(reads, src, bandRows, failed), {&reads}},
                dst);
  return !failed.load();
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
