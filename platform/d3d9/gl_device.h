// The Direct3D 9 device over OpenGL. Besides the IDirect3DDevice9 interface this header
// serves the rest of the layer (the D3DX effect system, tests): the state table, saving
// and restoring all state, binding a custom shading program for the next draws, the GL
// texture of a texture, pixel read-back and the device-loss seam.
#pragma once

#include <epoxy/gl.h>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/d3d9/d3d9.h"
#include "platform/d3d9/device_state.h"
#include "platform/d3d9/ffp_program.h"
#include "platform/d3d9/gl_resources.h"

struct SDL_Window;

namespace sw::d3d9 {

// Texture unit the layer uses for uploads, out of the way of the stages.
constexpr GLuint kScratchTextureUnit = 15;
// First texture unit an effect program may use for its own textures and sampler
// objects (units 8-14). Units 0-7 belong to the device's stages and its sampler objects
// (made from SetSamplerState); an effect that binds there confuses the device's record
// of what GL holds.
constexpr GLuint kEffectTextureUnit = 8;

// A custom program that replaces the fixed-function fragment stage (and, when
// `vertexSource` is given, the vertex stage) for the draws while it is bound. The
// fixed-function vertex stage writes, in an output block `Varyings` named `v`:
// vec4 vDiffuse, vec4 vSpecular, vec2 vTex0, vec2 vTex1 (see ffp_program.cpp); a custom
// fragment stage declares the same block as input. Attribute locations are fixed:
// 0 position, 1 normal, 2 diffuse (RGBA), 3 uv0, 4 uv1, 5 specular.
struct EffectProgram {
  uint64_t id = 0;              // unique per pair of texts
  std::string vertexSource;     // empty: the fixed-function vertex stage
  std::string fragmentSource;
  // Called at each draw after the program is bound: sets the effect's uniforms and
  // binds its textures (units from kEffectTextureUnit on). Blending, depth and culling
  // go through SetRenderState, never straight to GL. The fixed-function uniforms
  // (uWorldView, uProjection, uViewport, uTFactor, ...) are set by the device when the
  // program declares them.
  std::function<void(GLuint program)> apply;
};

// Everything a state save holds: the table and the bound objects.
struct SavedDeviceState {
  DeviceState state;
  std::array<ComPtr<IDirect3DBaseTexture9>, kStages> textures;
  ComPtr<IDirect3DVertexBuffer9> stream;
  UINT streamOffset = 0, streamStride = 0;
  ComPtr<IDirect3DIndexBuffer9> indices;
};

// Counters for tests and benchmarks.
struct DeviceStats {
  uint64_t draws = 0;
  uint64_t skippedDraws = 0;
  uint64_t programCompilations = 0;
  uint64_t glStateCalls = 0;  // GL state changes issued by draws (filtered for redundancy)
  uint64_t presents = 0;
  uint64_t presentBlits = 0;   // presents that copied the back-buffer texture to the window
  uint64_t pictureMoves = 0;   // copies of the window's picture into the back-buffer texture
  uint64_t textures = 0;       // textures made (CreateTexture calls that succeeded)
  uint64_t textureAsIsDraws = 0;  // draws given the short program of FfpKey::textureAsIs
};

class GlDevice final : public ComObject<IDirect3DDevice9> {
 public:
  // Made by GlDirect3D::CreateDevice; check ok().
  GlDevice(std::shared_ptr<GlRuntime> runtime, IDirect3D9* d3d, UINT adapter, SDL_Window* window,
           const D3DPRESENT_PARAMETERS& params, int unit);
  ~GlDevice() override;
  bool ok() const { return backBuffer_ != nullptr; }

  // ---- IDirect3DDevice9 ----
  HRESULT TestCooperativeLevel() override;
  UINT GetAvailableTextureMem() override { return 512u << 20; }
  HRESULT GetDirect3D(IDirect3D9** d3d) override;
  HRESULT GetDeviceCaps(D3DCAPS9* caps) override;
  HRESULT GetDisplayMode(UINT swapChain, D3DDISPLAYMODE* mode) override;
  HRESULT Reset(D3DPRESENT_PARAMETERS* params) override;
  HRESULT Present(const RECT*, const RECT*, HWND, const void*) override;
  HRESULT GetBackBuffer(UINT swapChain, UINT index, D3DBACKBUFFER_TYPE type,
                        IDirect3DSurface9** surface) override;
  HRESULT CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format,
                        D3DPOOL pool, IDirect3DTexture9** texture, HANDLE* shared) override;
  HRESULT CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool,
                             IDirect3DVertexBuffer9** buffer, HANDLE* shared) override;
  HRESULT CreateIndexBuffer(UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                            IDirect3DIndexBuffer9** buffer, HANDLE* shared) override;
  HRESULT GetRenderTargetData(IDirect3DSurface9* renderTarget, IDirect3DSurface9* dest) override;
  HRESULT UpdateSurface(IDirect3DSurface9* source, const RECT* sourceRect, IDirect3DSurface9* dest,
                        const POINT* destPoint) override;
  HRESULT SetRenderTarget(DWORD index, IDirect3DSurface9* surface) override;
  HRESULT GetRenderTarget(DWORD index, IDirect3DSurface9** surface) override;
  HRESULT SetDepthStencilSurface(IDirect3DSurface9* surface) override;
  HRESULT GetDepthStencilSurface(IDirect3DSurface9** surface) override;
  HRESULT BeginScene() override;
  HRESULT EndScene() override;
  HRESULT Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR color, float z,
                DWORD stencil) override;
  HRESULT SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix) override;
  HRESULT GetTransform(D3DTRANSFORMSTATETYPE state, D3DMATRIX* matrix) override;
  HRESULT SetViewport(const D3DVIEWPORT9* viewport) override;
  HRESULT GetViewport(D3DVIEWPORT9* viewport) override;
  HRESULT SetScissorRect(const RECT* rect) override;
  HRESULT GetScissorRect(RECT* rect) override;
  HRESULT SetMaterial(const D3DMATERIAL9* material) override;
  HRESULT GetMaterial(D3DMATERIAL9* material) override;
  HRESULT SetLight(DWORD index, const D3DLIGHT9* light) override;
  HRESULT GetLight(DWORD index, D3DLIGHT9* light) override;
  HRESULT LightEnable(DWORD index, BOOL enable) override;
  HRESULT GetLightEnable(DWORD index, BOOL* enable) override;
  HRESULT SetRenderState(D3DRENDERSTATETYPE state, DWORD value) override;
  HRESULT GetRenderState(D3DRENDERSTATETYPE state, DWORD* value) override;
  HRESULT GetTexture(DWORD stage, IDirect3DBaseTexture9** texture) override;
  HRESULT SetTexture(DWORD stage, IDirect3DBaseTexture9* texture) override;
  HRESULT GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD* value) override;
  HRESULT SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value) override;
  HRESULT GetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD* value) override;
  HRESULT SetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD value) override;
  HRESULT DrawPrimitive(D3DPRIMITIVETYPE type, UINT startVertex, UINT primitiveCount) override;
  HRESULT DrawIndexedPrimitive(D3DPRIMITIVETYPE type, INT baseVertexIndex, UINT minVertexIndex,
                               UINT numVertices, UINT startIndex, UINT primitiveCount) override;
  HRESULT DrawPrimitiveUP(D3DPRIMITIVETYPE type, UINT primitiveCount, const void* data,
                          UINT stride) override;
  HRESULT SetFVF(DWORD fvf) override;
  HRESULT GetFVF(DWORD* fvf) override;
  HRESULT SetVertexShader(IDirect3DVertexShader9* shader) override;
  HRESULT GetVertexShader(IDirect3DVertexShader9** shader) override;
  HRESULT SetPixelShader(IDirect3DPixelShader9* shader) override;
  HRESULT GetPixelShader(IDirect3DPixelShader9** shader) override;
  HRESULT SetStreamSource(UINT stream, IDirect3DVertexBuffer9* buffer, UINT offset,
                          UINT stride) override;
  HRESULT GetStreamSource(UINT stream, IDirect3DVertexBuffer9** buffer, UINT* offset,
                          UINT* stride) override;
  HRESULT SetIndices(IDirect3DIndexBuffer9* buffer) override;
  HRESULT GetIndices(IDirect3DIndexBuffer9** buffer) override;

  // ---- for the rest of the layer ----
  const DeviceState& state() const { return state_; }
  SavedDeviceState SaveState() const;
  void RestoreState(const SavedDeviceState& saved);
  // Binds a custom program for the following draws; null returns to fixed function.
  // The object must live while bound.
  void SetEffectProgram(const EffectProgram* program);
  // Makes the device's GL context current (for effect code that creates GL objects).
  void MakeCurrent();
  // The shaders and programs of the device's context, shared with every device on it.
  FfpProgramCache& programs();
  // The GL texture name of a texture of ours (0 for null or foreign textures), ready to
  // be sampled: the back buffer's texture first takes the picture from the window.
  static GLuint GlTextureOf(IDirect3DBaseTexture9* texture);
  // Whether the back buffer's picture is drawn straight into the window just now (rather
  // than into the back-buffer texture, which Present then copies to the window).
  bool BackBufferInWindow() const { return home_ == BackBufferHome::kWindow; }

  // Reads a render-target surface (the back buffer or a render-target texture level) as
  // 0xAARRGGBB values, row 0 = top. Empty when the surface is not a target of ours.
  std::vector<DWORD> ReadPixels(IDirect3DSurface9* surface, UINT* width, UINT* height);
  // Device-loss seam: TestCooperativeLevel answers D3DERR_DEVICELOST for `count` calls
  // starting with call number `frame` (counted from 0), then D3DERR_DEVICENOTRESET until
  // Reset succeeds.
  void SimulateDeviceLoss(UINT frame, UINT count);
  // Makes the next Reset fail with D3DERR_DEVICELOST (once).
  void FailNextReset() { failNextReset_ = true; }
  // Render-target seam: while set, CreateTexture of a render target answers
  // D3DERR_OUTOFVIDEOMEMORY, as a device short of video memory does.
  void FailRenderTargets(bool fail) { failRenderTargets_ = fail; }
  const DeviceStats& stats() const { return stats_; }
  // Memory held by the device's resources by kind (SCENEWEAVER_STATS=1 prints it when the
  // device ends).
  const MemoryAccount& memory() const { return link_->memory; }
  const DeviceLink& link() const { return *link_; }
  int unit() const { return unit_; }

  // Managed textures made from the same content share one GL texture across the
  // devices of the process (see gl_resources.h). FindSharedTexture: a new texture of this
  // device naming the GL texture already made for key's content in this shape, or null.
  IDirect3DTexture9* FindSharedTexture(const TextureContentKey& key, UINT width, UINT height,
                                       UINT levels, D3DFORMAT format);
  // Offers texture (this device's, its levels holding key's content) to later
  // FindSharedTexture calls; false when it cannot be shared.
  bool ShareTexture(IDirect3DTexture9* texture, const TextureContentKey& key);
  // Whether a texture of key's content is offered now, on any device (any thread).
  static bool SharedTextureExists(const TextureContentKey& key);

  // Called by resources that go away.
  void ForgetTexture(GlTexture* texture);
  void ForgetVertexBuffer(GlVertexBuffer* buffer);
  void ForgetIndexBuffer(GlIndexBuffer* buffer);

 private:
  bool MakeBackBuffer(const D3DPRESENT_PARAMETERS& params);
  void ResetStateTable();
  bool Prepare(bool indexed);
  HRESULT Draw(D3DPRIMITIVETYPE type, UINT primitiveCount, bool indexed, INT baseVertex,
               UINT start);
  // Binds the render target for clearing or drawing. `depthTest`: the draw tests depth,
  // which the window's own framebuffer cannot do with our depth surface. `object`: binds
  // the device's framebuffer object even for a back buffer drawn in the window (for
  // clearing its depth surface).
  // `clearing`: binding for a clear, which leaves a depth surface still without storage
  // out (it remembers the clear instead); a draw makes that storage first.
  bool BindTarget(bool depthTest = false, bool object = false, bool clearing = false);
  // The depth surface that serves the current render target (null when there is none or
  // it is smaller than the target).
  GlSurface* ServingDepth(GlSurface* target) const;
  // Records the row order of the target just bound (the window's rows run bottom-up, our
  // textures' top-down as in Direct3D) and sets GL's clip origin to match; viewport and
  // scissor rows come from TargetRow, sprites' origin from targetInWindow_.
  void SetTargetRows(bool window, UINT height);
  // GL's row for a rectangle whose top row counts from the top of the current target.
  GLint TargetRow(LONG top, LONG height) const {
    return targetInWindow_ ? static_cast<GLint>(targetHeight_) - top - height : top;
  }
  // Decides, when the back buffer is made, whether its picture may live in the window.
  void ChooseBackBufferHome();
  // Copies the window's picture into the back-buffer texture and draws there until the
  // next Present (for what the window cannot do or give).
  void MoveBackBufferToTexture();
  // The picture now lives in the window: where the window lets it go when the context
  // leaves, it moves to the texture first, and stays there.
  void DrawInWindow();
  void SetSwapIntervalOnce();
  // Whether draws test depth (when there is a depth surface).
  bool DepthTested() const { return state_.render[D3DRS_ZENABLE] != D3DZB_FALSE; }
  // sourceOpaque: the fragments' alpha is exactly 1 (see SourceAlphaIsOne).
  void ApplyFixedState(bool sourceOpaque);
  // Whether every fragment of a fixed-function draw with this key has alpha exactly 1:
  // one stage whose alpha is a texture that samples alpha as 1, selected or times a
  // white diffuse colour.
  bool SourceAlphaIsOne(const FfpKey& key) const;
  // Whether a fixed-function draw with this key shows stage 0's texture as it is: colour
  // selected from an unsigned-normalised texture (or times a white diffuse colour), alpha
  // exactly one (SourceAlphaIsOne), no second stage, specular, alpha test or point
  // sprite (sets FfpKey::textureAsIs).
  bool ShowsTextureAsIs(const FfpKey& key) const;
  void ApplySamplers(UINT stages);
  void ApplyVertexLayout(GLuint buffer, UINT offset, UINT stride);
  void UploadUniforms(FfpProgram& program);
  FfpKey BuildKey(bool* drawsNothing) const;
  void ReportState(const std::string& what, DWORD value);
  void Capture();

  // The device whose view of the GL state is current; another device drawing in between
  // makes a device forget what it last gave GL.
  static const void* lastDevice_;

  std::shared_ptr<GlRuntime> runtime_;
  std::shared_ptr<DeviceLink> link_;
  IDirect3D9* d3d_;
  UINT adapter_;
  SDL_Window* window_;
  HWND hwnd_;  // window_'s handle
  D3DPRESENT_PARAMETERS params_;
  int unit_;

  DeviceState state_;
  ComPtr<GlTexture> backBufferTexture_;
  // Where the back buffer's picture is: in backBufferTexture_ (presented by a flipping
  // copy) or in the window's own back buffer (presented as it is). The window serves when
  // presenting keeps its picture (windowPresent_), the sizes and the pixel format match;
  // a frame that needs the texture moves the picture there and the next frame starts
  // there too.
  enum class BackBufferHome : uint8_t { kTexture, kWindow };
  BackBufferHome home_ = BackBufferHome::kTexture;
  GlRuntime::KeepingPresent windowPresent_ = GlRuntime::KeepingPresent::kNone;
  bool textureNeeded_ = false;
  // Set once the context had to leave the window while the picture was there, where the
  // window lets its picture go then (another device drawing in its own window, each
  // frame): the picture stays in the texture from then on.
  bool windowLeftUnderPicture_ = false;
  // Set while the window holds one colour everywhere (the last thing drawn there was a
  // clear of the whole back buffer), as the texture would hold it: moving the picture to
  // the texture is then a clear rather than a copy.
  std::optional<std::array<float, 4>> windowCleared_;
  // The row order of the target last bound.
  bool targetInWindow_ = false;
  UINT targetHeight_ = 0;
  GlSurface* backBuffer_ = nullptr;       // level 0 of backBufferTexture_
  ComPtr<GlSurface> autoDepth_;
  ComPtr<IDirect3DSurface9> renderTarget_;
  ComPtr<IDirect3DSurface9> depth_;
  std::array<ComPtr<IDirect3DBaseTexture9>, kStages> textures_;
  ComPtr<IDirect3DVertexBuffer9> stream_;
  UINT streamOffset_ = 0, streamStride_ = 0;
  ComPtr<IDirect3DIndexBuffer9> indices_;
  bool inScene_ = false;

  // GL objects and the values last given to GL, so that unchanged state costs no call.
  GLuint vao_ = 0, fbo_ = 0, readFbo_ = 0, upBuffer_ = 0;
  std::array<GLuint, kFfpStages> samplers_{};
  std::array<bool, kFfpStages> samplerDirty_{true, true};
  const EffectProgram* effect_ = nullptr;
  uint64_t uniformVersion_ = 1;
  // Told apart from every other device of the run (and one made later at the same
  // address) by the programs they share.
  static inline uint64_t serials_ = 0;
  const uint64_t serial_ = ++serials_;
  struct Applied {
    GLuint fboColor = 0; UINT fboLevel = 0; GLuint fboDepth = 0; bool valid = false;
    bool window = false;  // the window's framebuffer is bound
    GLenum clipOrigin = 0;
    GLuint program = 0;
    std::array<GLuint, kFfpStages> texture{};
    GLuint layoutBuffer = 0; UINT layoutOffset = ~0u, layoutStride = 0; DWORD layoutFvf = ~0u;
    GLuint elementBuffer = 0;
    int blend = -1, depthTest = -1, depthWrite = -1, cull = -1;
    GLenum srcRGB = 0, dstRGB = 0, srcA = 0, dstA = 0, eqRGB = 0, eqA = 0, depthFunc = 0;
    DWORD colorMask = ~0u;
    D3DVIEWPORT9 viewport{~0u, ~0u, ~0u, ~0u, -1.f, -1.f};
    int scissorTest = -1;
    RECT scissor{-1, -1, -1, -1};
  } applied_;
  bool layoutDirty_ = true;
  // The index range last checked against its vertex buffer.
  struct IndexCheck {
    const void* buffer = nullptr; uint64_t version = ~0ull; UINT start = 0; uint64_t count = 0;
    int64_t minIndex = 0, maxIndex = -1;
  } indexCheck_;

  // Device loss and statistics.
  UINT cooperativeCalls_ = 0;
  UINT lossStart_ = ~0u, lossCount_ = 0;
  bool needsReset_ = false, failNextReset_ = false, failRenderTargets_ = false;
  bool swapIntervalSet_ = false;
  UINT frame_ = 0;
  DeviceStats stats_;
  std::array<bool, D3D_RENDERSTATE_COUNT> reportedRender_{};
  std::array<bool, kLights> reportedLight_{};
  std::array<std::array<bool, D3D_TEXTURESTAGESTATE_COUNT>, kStages> reportedStage_{};
  std::array<std::array<bool, D3D_SAMPLERSTATE_COUNT>, kSamplers> reportedSampler_{};
};

// Our device behind an interface pointer, or null.
GlDevice* AsGlDevice(IDirect3DDevice9* device);

}  // namespace sw::d3d9
