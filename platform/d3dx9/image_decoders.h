// The individual picture decoders behind DecodeImage, and the bounds-checked byte reader
// the hand-written ones share. Each returns S_OK or a failure code with a reason in `why`.
#pragma once

#include <cstring>
#include <string>

#include "platform/d3dx9/image_record.h"

namespace sw::image {

bool LooksLikePng(const BYTE* data, size_t size);
bool LooksLikeJpeg(const BYTE* data, size_t size);
bool LooksLikeBmp(const BYTE* data, size_t size);
bool LooksLikeDds(const BYTE* data, size_t size);

HRESULT DecodePng(const BYTE* data, size_t size, Image& out, std::string& why);
HRESULT DecodeJpeg(const BYTE* data, size_t size, Image& out, std::string& why);
HRESULT DecodeBmp(const BYTE* data, size_t size, Image& out, std::string& why);
HRESULT DecodeTga(const BYTE* data, size_t size, Image& out, std::string& why);
HRESULT DecodeDds(const BYTE* data, size_t size, Image& out, std::string& why);

// Little-endian reads from a byte span; every read past the end fails (returns false or
// nullptr) instead of touching memory outside it.
class ByteReader {
 public:
  ByteReader(const BYTE* data, size_t size) : data_(data), size_(size) {}
  size_t Offset() const { return pos_; }
  size_t Remaining() const { return size_ - pos_; }
  bool Seek(size_t pos) {
    if (pos > size_) return false;
    pos_ = pos;
    return true;
  }
  bool Skip(size_t n) { return n <= Remaining() ? (pos_ += n, true) : false; }
  const BYTE* Take(size_t n) {
    if (n > Remaining()) return nullptr;
    const BYTE* p = data_ + pos_;
    pos_ += n;
    return p;
  }
  bool U8(BYTE& v) { return Read(&v, 1); }
  bool U16(WORD& v) {
    BYTE b[2];
    if (!Read(b, 2)) return false;
    v = static_cast<WORD>(b[0] | b[1] << 8);
    return true;
  }
  bool U32(DWORD& v) {
    BYTE b[4];
    if (!Read(b, 4)) return false;
    v = DWORD{b[0]} | DWORD{b[1]} << 8 | DWORD{b[2]} << 16 | DWORD{b[3]} << 24;
    return true;
  }

 private:
  bool Read(BYTE* dst, size_t n) {
    const BYTE* p = Take(n);
    if (!p) return false;
    std::memcpy(dst, p, n);
    return true;
  }
  const BYTE* data_;
  size_t size_;
  size_t pos_ = 0;
};

}  // namespace sw::image
