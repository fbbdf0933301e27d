// A device for mesh tests that makes vertex and index buffers in memory and records how
// they were made; every other operation answers E_NOTIMPL.
#pragma once

#include <cstring>
#include <type_traits>
#include <vector>

#include "platform/d3d9/d3d9.h"
#include "tests/support/stub_device.h"

namespace meshtest {

// One entry per buffer the device was asked to make, in call order; for index buffers the
// D3DFORMAT is stored as a DWORD in fvfOrFormat.
struct BufferRecord {
  UINT length;
  DWORD usage;
  DWORD fvfOrFormat;
  D3DPOOL pool;
};

// An in-memory vertex or index buffer: a zero-filled byte block of the requested length, plus a
// counter shared with the device that goes up on construction and down on destruction, so a test
// can see how many buffers are still alive.
template <class I>
class MemoryBuffer final : public ComObject<I> {
 public:
  MemoryBuffer(UINT length, int* live) : bytes_(length), live_(live) { ++*live_; }
  ~MemoryBuffer() override { --*live_; }
  HRESULT GetDevice(IDirect3DDevice9**) override { return E_NOTIMPL; }
  DWORD SetPriority(DWORD) override { return 0; }
  DWORD GetPriority() override { return 0; }
  void PreLoad() override {}
  D3DRESOURCETYPE GetType() override { return {}; }
  // Only one lock can be open at a time. A second Lock before Unlock, a null out pointer or an
  // offset past the end gives D3DERR_INVALIDCALL. An offset equal to the length is accepted and
  // points just past the data.
  HRESULT Lock(UINT offset, UINT size, void** data, DWORD) override {
    if (!data || offset > bytes_.size() || locked_) return D3DERR_INVALIDCALL;
    (void)size;
    *data = bytes_.data() + offset;
    locked_ = true;
    return S_OK;
  }
  // Unlock without an open lock fails, so a test can tell that a buffer was left locked.
  HRESULT Unlock() override {
    if (!locked_) return D3DERR_INVALIDCALL;
    locked_ = false;
    return S_OK;
  }
  // The description type is picked from I: D3DVERTEXBUFFER_DESC for vertex buffers and
  // D3DINDEXBUFFER_DESC otherwise. Every field except Size is zero.
  HRESULT GetDesc(typename std::conditional<std::is_same_v<I, IDirect3DVertexBuffer9>, D3DVERTEXBUFFER_DESC,
                                            D3DINDEXBUFFER_DESC>::type* desc) override {
    std::memset(desc, 0, sizeof *desc);
    desc->Size = static_cast<UINT>(bytes_.size());
    return S_OK;
  }
  bool locked() const { return locked_; }
  std::vector<BYTE>& bytes() { return bytes_; }

 private:
  std::vector<BYTE> bytes_;
  // Points at one of the device's live counters, so the device has to outlive its buffers.
  int* live_;
  bool locked_ = false;
};

class MemoryDevice final : public StubDevice {
 public:
  // Live buffers of each kind, and every creation in order.
  int liveVertexBuffers = 0;
  int liveIndexBuffers = 0;
  std::vector<BufferRecord> vertexBuffers;
  std::vector<BufferRecord> indexBuffers;
  // While this is set, both create methods return E_OUTOFMEMORY, record nothing and leave the out
  // pointer null.
  bool failCreation = false;

  HRESULT CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool, IDirect3DVertexBuffer9** buffer,
                             HANDLE*) override {
    *buffer = nullptr;
    if (failCreation) return E_OUTOFMEMORY;
    // The record is kept even after the buffer is released, so these vectors count creations, not
    // live buffers.
    vertexBuffers.push_back({length, usage, fvf, pool});
    *buffer = new MemoryBuffer<IDirect3DVertexBuffer9>(length, &liveVertexBuffers);
    return S_OK;
  }
  HRESULT CreateIndexBuffer(UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                            IDirect3DIndexBuffer9** buffer, HANDLE*) override {
    *buffer = nullptr;
    if (failCreation) return E_OUTOFMEMORY;
    indexBuffers.push_back({length, usage, static_cast<DWORD>(format), pool});
    *buffer = new MemoryBuffer<IDirect3DIndexBuffer9>(length, &liveIndexBuffers);
    return S_OK;
  }
};

}  // namespace meshtest
