// The ID3DXMesh object: creation, buffers and locks, cloning, adjacency and in-place
// optimisation.
#include "platform/d3dx9/d3dx9mesh.h"

#include <algorithm>
#include <cstring>
#include <numeric>
#include <unordered_map>
#include <vector>

#include "platform/d3dx9/d3dx9mesh_fvf.h"

namespace {

using sw::d3dx::FvfLayout;
using sw::d3dx::LayoutOf;

// In adjacency output it marks a face edge with no neighbour. In OptimizeInplace it also marks an
// old vertex that has no slot after compaction.
constexpr DWORD kNoFace = 0xFFFFFFFFu;

// SYSTEMMEM wins when both bits are set, and neither bit gives the default pool. Callers pass the
// VB bits or the IB bits, so each buffer follows its own options.
D3DPOOL PoolOf(DWORD options, DWORD systemMem, DWORD managed) {
  if (options & systemMem) return D3DPOOL_SYSTEMMEM;
  if (options & managed) return D3DPOOL_MANAGED;
  return D3DPOOL_DEFAULT;
}

DWORD UsageOf(DWORD options, DWORD writeOnly, DWORD dynamic, DWORD software) {
  DWORD usage = 0;
  if (options & writeOnly) usage |= D3DUSAGE_WRITEONLY;
  if (options & dynamic) usage |= D3DUSAGE_DYNAMIC;
  if (options & software) usage |= D3DUSAGE_SOFTWAREPROCESSING;
  return usage;
}

// Unlocks a buffer on leaving a scope.
template <class B>
struct LockGuard {
  // Set only after a lock succeeds. Setting it back to nullptr means the owner has already
  // unlocked and the destructor does nothing.
  B* buffer = nullptr;
  ~LockGuard() {
    if (buffer) buffer->Unlock();
  }
};

// Holds a vertex buffer and an index buffer on the device, plus per-face attributes kept in plain
// memory. Each of the three lock counters counts only its own successful locks. OptimizeInplace
// refuses to run while any counter is nonzero, because it can replace the vertex buffer and the
// attribute vector.
class Mesh final : public ComObject<ID3DXMesh> {
 public:
  static HRESULT Create(DWORD numFaces, DWORD numVertices, DWORD options, DWORD fvf,
                        IDirect3DDevice9* device, Mesh** out) {
    *out = nullptr;
    const FvfLayout layout = LayoutOf(fvf);
    // A zero stride from LayoutOf is rejected together with a missing device or a count of zero.
    if (!device || numFaces == 0 || numVertices == 0 || layout.stride == 0) return D3DERR_INVALIDCALL;
    const bool wide = options & D3DXMESH_32BIT;
    // 16-bit indices can address only vertices 0..65535, so a larger vertex count needs
    // D3DXMESH_32BIT.
    if (!wide && numVertices > 0xFFFF) return D3DERR_INVALIDCALL;
    // Sizes are computed in 64 bits so a huge count cannot wrap before the limit check. For
    // example, 1000 faces with 16-bit indices give ibBytes = 3 * 1000 * 2 = 6000.
    const unsigned long long vbBytes = 1ull * numVertices * layout.stride;
    const unsigned long long ibBytes = 3ull * numFaces * (wide ? 4 : 2);
    if (vbBytes > 0x7FFFFFFF || ibBytes > 0x7FFFFFFF) return E_OUTOFMEMORY;

    // The ComPtr releases the half-built mesh on every early return below. Detach passes the
    // reference to the caller only on success.
    ComPtr<Mesh> mesh(new Mesh);
    mesh->device_ = ComPtr<IDirect3DDevice9>::Share(device);
    mesh->options_ = options;
    mesh->fvf_ = fvf;
    mesh->layout_ = layout;
    mesh->numFaces_ = numFaces;
    mesh->numVertices_ = numVertices;
    HRESULT hr = mesh->MakeVertexBuffer(numVertices, mesh->vb_);
    if (FAILED(hr)) return hr;
    hr = device->CreateIndexBuffer(
        static_cast<UINT>(ibBytes),
        UsageOf(options, D3DXMESH_IB_WRITEONLY, D3DXMESH_IB_DYNAMIC, D3DXMESH_IB_SOFTWAREPROCESSING),
        wide ? D3DFMT_INDEX32 : D3DFMT_INDEX16,
        PoolOf(options, D3DXMESH_IB_SYSTEMMEM, D3DXMESH_IB_MANAGED), mesh->ib_.ReleaseAndGetAddressOf(),
        nullptr);
    if (FAILED(hr)) return hr;
    if (!mesh->ib_) return E_FAIL;
    // Every face starts with attribute 0. The attribute table stays empty until OptimizeInplace
    // runs with D3DXMESHOPT_ATTRSORT.
    mesh->attributes_.assign(numFaces, 0);
    *out = mesh.Detach();
    return S_OK;
  }

  DWORD GetNumFaces() override { return numFaces_; }
  DWORD GetNumVertices() override { return numVertices_; }
  DWORD GetFVF() override { return fvf_; }
  DWORD GetNumBytesPerVertex() override { return layout_.stride; }
  DWORD GetOptions() override { return options_; }

  // Each getter here adds a reference that the caller must release.
  HRESULT GetDevice(IDirect3DDevice9** device) override {
    if (!device) return D3DERR_INVALIDCALL;
    *device = ComPtr<IDirect3DDevice9>::Share(device_.Get()).Detach();
    return S_OK;
  }
  HRESULT GetVertexBuffer(IDirect3DVertexBuffer9** buffer) override {
    if (!buffer) return D3DERR_INVALIDCALL;
    *buffer = ComPtr<IDirect3DVertexBuffer9>::Share(vb_.Get()).Detach();
    return S_OK;
  }
  HRESULT GetIndexBuffer(IDirect3DIndexBuffer9** buffer) override {
    if (!buffer) return D3DERR_INVALIDCALL;
    *buffer = ComPtr<IDirect3DIndexBuffer9>::Share(ib_.Get()).Detach();
    return S_OK;
  }

  HRESULT LockVertexBuffer(DWORD flags, LPVOID* data) override {
    if (!data) return D3DERR_INVALIDCALL;
    // Locks the whole buffer. The counter rises only when the lock succeeds, so an Unlock with no
    // matching lock is refused.
    HRESULT hr = vb_->Lock(0, 0, data, flags);
    if (SUCCEEDED(hr)) ++vbLocks_;
    return hr;
  }
  HRESULT UnlockVertexBuffer() override {
    if (vbLocks_ == 0) return D3DERR_INVALIDCALL;
    --vbLocks_;
    return vb_->Unlock();
  }
  HRESULT LockIndexBuffer(DWORD flags, LPVOID* data) override {
    if (!data) return D3DERR_INVALIDCALL;
    HRESULT hr = ib_->Lock(0, 0, data, flags);
    if (SUCCEEDED(hr)) ++ibLocks_;
    return hr;
  }
  HRESULT UnlockIndexBuffer() override {
    if (ibLocks_ == 0) return D3DERR_INVALIDCALL;
    --ibLocks_;
    return ib_->Unlock();
  }
  // Flags are ignored and the caller writes straight into attributes_. The counter keeps
  // OptimizeInplace from replacing that vector while the pointer is out.
  HRESULT LockAttributeBuffer(DWORD, DWORD** data) override {
    if (!data) return D3DERR_INVALIDCALL;
    *data = attributes_.data();
    ++attributeLocks_;
    return S_OK;
  }
  HRESULT UnlockAttributeBuffer() override {
    if (attributeLocks_ == 0) return D3DERR_INVALIDCALL;
    --attributeLocks_;
    return S_OK;
  }

  HRESULT GetAttributeTable(D3DXATTRIBUTERANGE* table, DWORD* size) override {
    if (!size) return D3DERR_INVALIDCALL;
    // With a null table only the count is returned, so a caller can size its array first.
    if (table) std::copy(table_.begin(), table_.end(), table);
    *size = static_cast<DWORD>(table_.size());
    return S_OK;
  }

  HRESULT CloneMeshFVF(DWORD options, DWORD fvf, IDirect3DDevice9* device, ID3DXMesh** clone) override;
  HRESULT GenerateAdjacency(FLOAT, DWORD* adjacency) override;
  HRESULT OptimizeInplace(DWORD flags, const DWORD* adjacencyIn, DWORD* adjacencyOut,
                          DWORD* faceRemap, ID3DXBuffer** vertexRemap) override;

 private:
  Mesh() = default;

  bool Wide() const { return options_ & D3DXMESH_32BIT; }

  // count * stride fits in 32 bits: Create bounded the full vertex size, and OptimizeInplace
  // passes no more vertices than the mesh has.
  HRESULT MakeVertexBuffer(DWORD count, ComPtr<IDirect3DVertexBuffer9>& out) {
    HRESULT hr = device_->CreateVertexBuffer(
        count * layout_.stride,
        UsageOf(options_, D3DXMESH_VB_WRITEONLY, D3DXMESH_VB_DYNAMIC, D3DXMESH_VB_SOFTWAREPROCESSING),
        fvf_, PoolOf(options_, D3DXMESH_VB_SYSTEMMEM, D3DXMESH_VB_MANAGED), out.ReleaseAndGetAddressOf(),
        nullptr);
    if (SUCCEEDED(hr) && !out) hr = E_FAIL;
    return hr;
  }

  bool Locked() const { return vbLocks_ || ibLocks_ || attributeLocks_; }

  // All 3 x numFaces indices, widened to 32 bits.
  HRESULT ReadIndices(std::vector<DWORD>& out) {
    void* p = nullptr;
    HRESULT hr = ib_->Lock(0, 0, &p, D3DLOCK_READONLY);
    // A lock that succeeds but yields no pointer is reported as E_FAIL.
    if (FAILED(hr) || !p) return FAILED(hr) ? hr : E_FAIL;
    LockGuard<IDirect3DIndexBuffer9> guard{ib_.Get()};
    // 32-bit indices are copied as raw bytes. 16-bit ones are widened one at a time.
    out.resize(3ull * numFaces_);
    if (Wide()) {
      std::memcpy(out.data(), p, out.size() * 4);
    } else {
      const WORD* w = static_cast<const WORD*>(p);
      for (size_t i = 0; i < out.size(); ++i) out[i] = w[i];
    }
    return S_OK;
  }

  // Writes in.size() entries, so callers must pass exactly 3 x numFaces. For a 16-bit buffer, only
  // the low 16 bits of each value are kept.
  HRESULT WriteIndices(const std::vector<DWORD>& in) {
    void* p = nullptr;
    HRESULT hr = ib_->Lock(0, 0, &p, 0);
    if (FAILED(hr) || !p) return FAILED(hr) ? hr : E_FAIL;
    LockGuard<IDirect3DIndexBuffer9> guard{ib_.Get()};
    if (Wide()) {
      std::memcpy(p, in.data(), in.size() * 4);
    } else {
      WORD* w = static_cast<WORD*>(p);
      for (size_t i = 0; i < in.size(); ++i) w[i] = static_cast<WORD>(in[i]);
    }
    return S_OK;
  }

  ComPtr<IDirect3DDevice9> device_;
  ComPtr<IDirect3DVertexBuffer9> vb_;
  ComPtr<IDirect3DIndexBuffer9> ib_;
  DWORD options_ = 0;
  DWORD fvf_ = 0;
  FvfLayout layout_;
  DWORD numFaces_ = 0;
  DWORD numVertices_ = 0;
  std::vector<DWORD> attributes_;
  std::vector<D3DXATTRIBUTERANGE> table_;
  int vbLocks_ = 0;
  int ibLocks_ = 0;
  int attributeLocks_ = 0;
};

// Copies the components two layouts share; the rest of the destination stays zero.
void CopyVertex(const BYTE* src, const FvfLayout& s, BYTE* dst, const FvfLayout& d) {
  // Each texture set copies the smaller float count. For example, a two-float source set copied
  // into a three-float destination set gives u, v and a zero from the memset in the caller.
  std::memcpy(dst, src, std::min(s.positionBytes, d.positionBytes));
  auto both = [&](UINT a, UINT b, UINT bytes) {
    if (a != FvfLayout::kNone && b != FvfLayout::kNone) std::memcpy(dst + b, src + a, bytes);
  };
  both(s.normal, d.normal, 12);
  both(s.pointSize, d.pointSize, 4);
  both(s.diffuse, d.diffuse, 4);
  both(s.specular, d.specular, 4);
  for (UINT i = 0; i < std::min(s.texCount, d.texCount); ++i)
    std::memcpy(dst + d.texOffset[i], src + s.texOffset[i], 4 * std::min(s.texFloats[i], d.texFloats[i]));
}

// Reads the indices and creates the new mesh. It then zero-fills and copies each vertex component
// by component, writes the indices in the clone's width, and copies the attributes and the
// attribute table.
HRESULT Mesh::CloneMeshFVF(DWORD options, DWORD fvf, IDirect3DDevice9* device, ID3DXMesh** clone) {
  if (!clone) return D3DERR_INVALIDCALL;
  *clone = nullptr;
  // A null device clones onto this mesh's own device.
  if (!device) device = device_.Get();
  std::vector<DWORD> indices;
  HRESULT hr = ReadIndices(indices);
  if (FAILED(hr)) return hr;
  if (!(options & D3DXMESH_32BIT) && numVertices_ > 0xFFFF) return D3DERR_INVALIDCALL;
  Mesh* raw = nullptr;
  hr = Create(numFaces_, numVertices_, options, fvf, device, &raw);
  if (FAILED(hr)) return hr;
  ComPtr<Mesh> copy(raw);

  void* src = nullptr;
  hr = vb_->Lock(0, 0, &src, D3DLOCK_READONLY);
  if (FAILED(hr) || !src) return FAILED(hr) ? hr : E_FAIL;
  LockGuard<IDirect3DVertexBuffer9> srcGuard{vb_.Get()};
  void* dst = nullptr;
  hr = copy->vb_->Lock(0, 0, &dst, 0);
  if (FAILED(hr) || !dst) return FAILED(hr) ? hr : E_FAIL;
  {
    LockGuard<IDirect3DVertexBuffer9> dstGuard{copy->vb_.Get()};
    const FvfLayout& d = copy->layout_;
    // The zero fill is what leaves components that the source layout lacks at zero.
    std::memset(dst, 0, size_t{numVertices_} * d.stride);
    for (DWORD v = 0; v < numVertices_; ++v)
      CopyVertex(static_cast<const BYTE*>(src) + size_t{v} * layout_.stride, layout_,
                 static_cast<BYTE*>(dst) + size_t{v} * d.stride, d);
  }
  // When the clone uses 16-bit indices, each index must be below 65536. This holds when the
  // indices stay below numVertices, which the 0xFFFF check limits.
  hr = copy->WriteIndices(indices);
  if (FAILED(hr)) return hr;
  copy->attributes_ = attributes_;
  copy->table_ = table_;
  *clone = copy.Detach();
  return S_OK;
}

// The epsilon is ignored; only shared index pairs make faces adjacent. For faces 0 = (0,1,2) and 1
// = (2,1,3), face 0's edge (1,2) finds (2,1) in face 1. The result is adjacency[1] = 1 and
// adjacency[3] = 0, and every other entry is kNoFace. adjacency must hold 3 x numFaces entries.
HRESULT Mesh::GenerateAdjacency(FLOAT, DWORD* adjacency) {
  if (!adjacency) return D3DERR_INVALIDCALL;
  std::vector<DWORD> idx;
  HRESULT hr = ReadIndices(idx);
  if (FAILED(hr)) return hr;
  // Directed edge (a, b) -> the first face that has it; a neighbour runs it as (b, a).
  std::unordered_map<unsigned long long, DWORD> edges;
  edges.reserve(idx.size());
  auto key = [](DWORD a, DWORD b) { return static_cast<unsigned long long>(a) << 32 | b; };
  for (DWORD f = 0; f < numFaces_; ++f)
    for (int k = 0; k < 3; ++k) edges.emplace(key(idx[3 * f + k], idx[3 * f + (k + 1) % 3]), f);
  for (DWORD f = 0; f < numFaces_; ++f)
    for (int k = 0; k < 3; ++k) {
      const DWORD a = idx[3 * f + k], b = idx[3 * f + (k + 1) % 3];
      DWORD n = kNoFace;
      // An edge whose two ends are equal gets no neighbour, and a face is never its own neighbour.
      if (a != b) {
        auto it = edges.find(key(b, a));
        if (it != edges.end() && it->second != f) n = it->second;
      }
      adjacency[3 * f + k] = n;
    }
  return S_OK;
}

// The input adjacency is ignored. Output adjacency is rebuilt from the new indices at the end.
HRESULT Mesh::OptimizeInplace(DWORD flags, const DWORD*, DWORD* adjacencyOut, DWORD* faceRemap,
                              ID3DXBuffer** vertexRemap) {
  if (vertexRemap) *vertexRemap = nullptr;
  // Refused while any lock is held, because the vertex buffer and the attribute vector may be
  // replaced.
  if (Locked()) return D3DERR_INVALIDCALL;
  std::vector<DWORD> idx;
  HRESULT hr = ReadIndices(idx);
  if (FAILED(hr)) return hr;

  // Face order: by attribute (stable) when asked, else unchanged.
  std::vector<DWORD> faceOrder(numFaces_);
  std::iota(faceOrder.begin(), faceOrder.end(), 0u);
  // The stable sort keeps faces with equal attributes in their old order. Attributes [1,0,1,0]
  // give faceOrder [1,3,0,2].
  if (flags & D3DXMESHOPT_ATTRSORT)
    std::stable_sort(faceOrder.begin(), faceOrder.end(),
                     [&](DWORD a, DWORD b) { return attributes_[a] < attributes_[b]; });

  // Vertex order: unused vertices dropped when compacting, the rest in their order.
  std::vector<DWORD> newOfOld(numVertices_, kNoFace), oldOfNew;
  // Kept vertices keep their relative order. For example, 4 vertices with only 0, 2 and 3
  // referenced give oldOfNew = {0,2,3}, and newOfOld maps 0 to 0, 2 to 1 and 3 to 2, with 1 left
  // at kNoFace.
  if (flags & D3DXMESHOPT_COMPACT) {
    std::vector<bool> used(numVertices_, false);
    for (DWORD i : idx)
      if (i < numVertices_) used[i] = true;
    for (DWORD v = 0; v < numVertices_; ++v)
      if (used[v]) {
        newOfOld[v] = static_cast<DWORD>(oldOfNew.size());
        oldOfNew.push_back(v);
      }
    if (oldOfNew.empty()) return D3DERR_INVALIDCALL;  // a mesh needs a vertex
  } else {
    oldOfNew.resize(numVertices_);
    std::iota(oldOfNew.begin(), oldOfNew.end(), 0u);
    std::iota(newOfOld.begin(), newOfOld.end(), 0u);
  }

  ComPtr<ID3DXBuffer> remapBuffer;
  if (vertexRemap) {
    hr = D3DXCreateBuffer(static_cast<DWORD>(oldOfNew.size() * sizeof(DWORD)), remapBuffer.ReleaseAndGetAddressOf());
    if (FAILED(hr)) return hr;
  }

  // The new vertex buffer (a new one only when the count changes).
  if (oldOfNew.size() != numVertices_) {
    // When no vertex is dropped the order is the identity, so the existing buffer is kept as it
    // is.
    ComPtr<IDirect3DVertexBuffer9> fresh;
    hr = MakeVertexBuffer(static_cast<DWORD>(oldOfNew.size()), fresh);
    if (FAILED(hr)) return hr;
    void* src = nullptr;
    void* dst = nullptr;
    hr = vb_->Lock(0, 0, &src, D3DLOCK_READONLY);
    if (FAILED(hr) || !src) return FAILED(hr) ? hr : E_FAIL;
    LockGuard<IDirect3DVertexBuffer9> srcGuard{vb_.Get()};
    hr = fresh->Lock(0, 0, &dst, 0);
    if (FAILED(hr) || !dst) return FAILED(hr) ? hr : E_FAIL;
    LockGuard<IDirect3DVertexBuffer9> dstGuard{fresh.Get()};
    for (size_t n = 0; n < oldOfNew.size(); ++n)
      std::memcpy(static_cast<BYTE*>(dst) + n * layout_.stride,
                  static_cast<const BYTE*>(src) + size_t{oldOfNew[n]} * layout_.stride, layout_.stride);
    // Both buffers are unlocked here and the guards cleared, so no guard calls Unlock on the old
    // buffer after vb_ drops its reference to it.
    srcGuard.buffer->Unlock();
    srcGuard.buffer = nullptr;
    dstGuard.buffer->Unlock();
    dstGuard.buffer = nullptr;
    vb_ = std::move(fresh);
    numVertices_ = static_cast<DWORD>(oldOfNew.size());
  }

  std::vector<DWORD> newIdx(idx.size());
  std::vector<DWORD> newAttr(numFaces_);
  for (DWORD f = 0; f < numFaces_; ++f) {
    const DWORD old = faceOrder[f];
    for (int k = 0; k < 3; ++k) {
      const DWORD v = idx[3 * old + k];
      // After compaction every referenced index has a slot in newOfOld, so only out-of-range
      // values pass through unchanged.
      newIdx[3 * f + k] = v < newOfOld.size() ? newOfOld[v] : v;
    }
    newAttr[f] = attributes_[old];
  }
  hr = WriteIndices(newIdx);
  if (FAILED(hr)) return hr;
  attributes_ = std::move(newAttr);

  if (flags & D3DXMESHOPT_ATTRSORT) {
    table_.clear();
    // Each run of equal attributes in the sorted faces becomes one range, with the vertex span
    // from the lowest to the highest index it uses. For faces with indices (0,1,2) and (2,1,3)
    // under attribute 0, the result is one entry with VertexStart 0 and VertexCount 3 - 0 + 1 = 4.
    for (DWORD f = 0; f < numFaces_;) {
      DWORD end = f;
      DWORD lo = 0xFFFFFFFFu, hi = 0;
      while (end < numFaces_ && attributes_[end] == attributes_[f]) {
        for (int k = 0; k < 3; ++k) {
          lo = std::min(lo, newIdx[3 * end + k]);
          hi = std::max(hi, newIdx[3 * end + k]);
        }
        ++end;
      }
      table_.push_back({attributes_[f], f, end - f, lo, hi - lo + 1});
      f = end;
    }
  }

  // faceRemap[new face] = old face, so the array must hold numFaces entries.
  if (faceRemap) std::copy(faceOrder.begin(), faceOrder.end(), faceRemap);
  if (remapBuffer) {
    // The buffer holds, for each new vertex, the old vertex it came from.
    std::memcpy(remapBuffer->GetBufferPointer(), oldOfNew.data(), oldOfNew.size() * sizeof(DWORD));
    *vertexRemap = remapBuffer.Detach();
  }
  if (adjacencyOut) return GenerateAdjacency(0, adjacencyOut);
  return S_OK;
}

}  // namespace

// Create sets raw to null before any check, so *mesh is null whenever creation fails.
HRESULT D3DXCreateMeshFVF(DWORD numFaces, DWORD numVertices, DWORD options, DWORD fvf,
                          IDirect3DDevice9* device, ID3DXMesh** mesh) {
  if (!mesh) return D3DERR_INVALIDCALL;
  Mesh* raw = nullptr;
  HRESULT hr = Mesh::Create(numFaces, numVertices, options, fvf, device, &raw);
  *mesh = raw;
  return hr;
}
