// A device for mesh tests that makes vertex and index buffers in memory and records how
// they were made; every other operation answers E_NOTIMPL.
#pragma once

#include <cstring>
#include <type_traits>
#include <vector>

#include "platform/d3d9/d3d9.h"

namespace meshtest {

struct BufferRecord {
  UINT length;
  DWORD usage;
  DWORD fvfOrFormat;
  D3DPOOL pool;
};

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
  HRESULT Lock(UINT offset, UINT size, void** data, DWORD) override {
    if (!data || offset > bytes_.size() || locked_) return D3DERR_INVALIDCALL;
    (void)size;
    *data = bytes_.data() + offset;
    locked_ = true;
    return S_OK;
  }
  HRESULT Unlock() override {
    if (!locked_) return D3DERR_INVALIDCALL;
    locked_ = false;
    return S_OK;
  }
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
  int* live_;
  bool locked_ = false;
};

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-parameter"
class MemoryDevice final : public ComObject<IDirect3DDevice9> {
 public:
  // Live buffers of each kind, and every creation in order.
  int liveVertexBuffers = 0;
  int liveIndexBuffers = 0;
  std::vector<BufferRecord> vertexBuffers;
  std::vector<BufferRecord> indexBuffers;
  bool failCreation = false;

  HRESULT CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool, IDirect3DVertexBuffer9** buffer,
                             HANDLE*) override {
    *buffer = nullptr;
    if (failCreation) return E_OUTOFMEMORY;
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

  // Everything else is not needed by meshes.
  HRESULT TestCooperativeLevel() override { return E_NOTIMPL; }
  UINT GetAvailableTextureMem() override { return {}; }
  HRESULT GetDirect3D(IDirect3D9** d3d) override { return E_NOTIMPL; }
  HRESULT GetDeviceCaps(D3DCAPS9* caps) override { return E_NOTIMPL; }
  HRESULT GetDisplayMode(UINT swapChain, D3DDISPLAYMODE* mode) override { return E_NOTIMPL; }
  HRESULT Reset(D3DPRESENT_PARAMETERS* params) override { return E_NOTIMPL; }
  HRESULT Present(const RECT* source, const RECT* dest, HWND destWindow, const void* dirtyRegion) override { return E_NOTIMPL; }
  HRESULT GetBackBuffer(UINT swapChain, UINT index, D3DBACKBUFFER_TYPE type, IDirect3DSurface9** surface) override { return E_NOTIMPL; }
  HRESULT CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool, IDirect3DTexture9** texture, HANDLE* sharedHandle) override { return E_NOTIMPL; }
  HRESULT GetRenderTargetData(IDirect3DSurface9* renderTarget, IDirect3DSurface9* destSurface) override { return E_NOTIMPL; }
  HRESULT SetRenderTarget(DWORD index, IDirect3DSurface9* surface) override { return E_NOTIMPL; }
  HRESULT GetRenderTarget(DWORD index, IDirect3DSurface9** surface) override { return E_NOTIMPL; }
  HRESULT SetDepthStencilSurface(IDirect3DSurface9* surface) override { return E_NOTIMPL; }
  HRESULT GetDepthStencilSurface(IDirect3DSurface9** surface) override { return E_NOTIMPL; }
  HRESULT BeginScene() override { return E_NOTIMPL; }
  HRESULT EndScene() override { return E_NOTIMPL; }
  HRESULT Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR color, float z, DWORD stencil) override { return E_NOTIMPL; }
  HRESULT SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix) override { return E_NOTIMPL; }
  HRESULT GetTransform(D3DTRANSFORMSTATETYPE state, D3DMATRIX* matrix) override { return E_NOTIMPL; }
  HRESULT SetViewport(const D3DVIEWPORT9* viewport) override { return E_NOTIMPL; }
  HRESULT GetViewport(D3DVIEWPORT9* viewport) override { return E_NOTIMPL; }
  HRESULT SetMaterial(const D3DMATERIAL9* material) override { return E_NOTIMPL; }
  HRESULT GetMaterial(D3DMATERIAL9* material) override { return E_NOTIMPL; }
  HRESULT SetLight(DWORD index, const D3DLIGHT9* light) override { return E_NOTIMPL; }
  HRESULT GetLight(DWORD index, D3DLIGHT9* light) override { return E_NOTIMPL; }
  HRESULT LightEnable(DWORD index, BOOL enable) override { return E_NOTIMPL; }
  HRESULT GetLightEnable(DWORD index, BOOL* enable) override { return E_NOTIMPL; }
  HRESULT SetRenderState(D3DRENDERSTATETYPE state, DWORD value) override { return E_NOTIMPL; }
  HRESULT GetRenderState(D3DRENDERSTATETYPE state, DWORD* value) override { return E_NOTIMPL; }
  HRESULT GetTexture(DWORD stage, IDirect3DBaseTexture9** texture) override { return E_NOTIMPL; }
  HRESULT SetTexture(DWORD stage, IDirect3DBaseTexture9* texture) override { return E_NOTIMPL; }
  HRESULT GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD* value) override { return E_NOTIMPL; }
  HRESULT SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value) override { return E_NOTIMPL; }
  HRESULT GetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD* value) override { return E_NOTIMPL; }
  HRESULT SetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD value) override { return E_NOTIMPL; }
  HRESULT DrawPrimitive(D3DPRIMITIVETYPE type, UINT startVertex, UINT primitiveCount) override { return E_NOTIMPL; }
  HRESULT DrawIndexedPrimitive(D3DPRIMITIVETYPE type, INT baseVertexIndex, UINT minVertexIndex, UINT numVertices, UINT startIndex, UINT primitiveCount) override { return E_NOTIMPL; }
  HRESULT DrawPrimitiveUP(D3DPRIMITIVETYPE type, UINT primitiveCount, const void* vertexData, UINT stride) override { return E_NOTIMPL; }
  HRESULT SetFVF(DWORD fvf) override { return E_NOTIMPL; }
  HRESULT GetFVF(DWORD* fvf) override { return E_NOTIMPL; }
  HRESULT SetVertexShader(IDirect3DVertexShader9* shader) override { return E_NOTIMPL; }
  HRESULT GetVertexShader(IDirect3DVertexShader9** shader) override { return E_NOTIMPL; }
  HRESULT SetPixelShader(IDirect3DPixelShader9* shader) override { return E_NOTIMPL; }
  HRESULT GetPixelShader(IDirect3DPixelShader9** shader) override { return E_NOTIMPL; }
  HRESULT SetStreamSource(UINT stream, IDirect3DVertexBuffer9* buffer, UINT offset, UINT stride) override { return E_NOTIMPL; }
  HRESULT GetStreamSource(UINT stream, IDirect3DVertexBuffer9** buffer, UINT* offset, UINT* stride) override { return E_NOTIMPL; }
  HRESULT SetIndices(IDirect3DIndexBuffer9* buffer) override { return E_NOTIMPL; }
  HRESULT GetIndices(IDirect3DIndexBuffer9** buffer) override { return E_NOTIMPL; }
};
#pragma GCC diagnostic pop

}  // namespace meshtest
