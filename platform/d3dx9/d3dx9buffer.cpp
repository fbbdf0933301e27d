/*
 * Implements D3DXCreateBuffer with a reference-counted object that owns a std::vector of bytes.
 * The vector value-initialises, so a new buffer is zeroed, and a zero-sized buffer reports a null
 * pointer.
 */
#include "platform/d3dx9/d3dx9buffer.h"

#include <new>
#include <vector>

namespace {

class Buffer final : public ComObject<ID3DXBuffer> {
 public:
  explicit Buffer(DWORD size) : bytes_(size) {}
  LPVOID GetBufferPointer() override { return bytes_.empty() ? nullptr : bytes_.data(); }
  DWORD GetBufferSize() override { return static_cast<DWORD>(bytes_.size()); }

 private:
  std::vector<BYTE> bytes_;
};

}  // namespace

HRESULT D3DXCreateBuffer(DWORD numBytes, ID3DXBuffer** buffer) {
  if (!buffer) return E_INVALIDARG;
  *buffer = nullptr;
  try {
    *buffer = new Buffer(numBytes);
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
  return S_OK;
}
