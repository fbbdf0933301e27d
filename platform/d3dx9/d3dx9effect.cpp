// ID3DXEffect on our device: each pass becomes a custom program of the device (its own
// fragment stage, and its own vertex stage or the fixed-function one), with the
// parameters as uniforms and each texture parameter on a texture unit of its own.
#include "platform/d3dx9/d3dx9effect.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/d3d9/gl_device.h"
#include "platform/d3dx9/effect_format.h"
#include "platform/d3dx9/image_record.h"

namespace sw::d3dx9 {
namespace {

using d3d9::GlDevice;

// Emits one uniform declaration per effect parameter, in parameter order, so that both stages of a
// pass see the same names. For example, a parameter named tint with an array of 3 elements becomes
// "uniform <type> tint[3];".
std::string UniformDeclarations(const EffectDesc& desc) {
  std::string out;
  for (const auto& p : desc.parameters) {
    out += "uniform ";
    out += EffectGlslType(p.type);
    out += ' ';
    out += p.name;
    if (p.isArray) out += "[" + std::to_string(p.elements) + "]";
    out += ";\n";
  }
  return out;
}

// The fragment stage receives the same Varyings block the vertex stage writes. The #line directive
// makes GLSL error lines count from the effect file's own line numbering.
std::string FragmentSource(const EffectDesc& desc, const EffectCodeDesc& code) {
  return std::string("#version 330 core\nin Varyings {\n") + d3d9::FfpVaryingMembers() +
         "} v;\nout vec4 fragColor;\n" + UniformDeclarations(desc) + "#line " +
         std::to_string(code.firstLine) + "\n" + code.text;
}

// The vertex attribute locations and uniform uViewport are fixed here, so the device can feed a
// pass's own vertex stage as it feeds the fixed-function one.
std::string VertexSource(const EffectDesc& desc, const EffectCodeDesc& code) {
  return std::string(
             "#version 330 core\n"
             "layout(location = 0) in vec4 aPosition;\n"
             "layout(location = 1) in vec3 aNormal;\n"
             "layout(location = 2) in vec4 aDiffuse;\n"
             "layout(location = 3) in vec2 aTex0;\n"
             "layout(location = 4) in vec2 aTex1;\n"
             "layout(location = 5) in vec4 aSpecular;\n"
             "uniform vec4 uViewport;\n"
             "out Varyings {\n") +
         d3d9::FfpVaryingMembers() +
         "} v;\n"
         // Direct3D clip space to the target: pixel centres, row 0 at the top, depth 0..1.
         "vec4 swToTarget(vec4 clip) {\n"
         "  clip.x += clip.w / uViewport.z;\n"
         "  clip.y -= clip.w / uViewport.w;\n"
         "  return vec4(clip.x, -clip.y, 2.0 * clip.z - clip.w, clip.w);\n"
         "}\n" +
         UniformDeclarations(desc) + "#line " + std::to_string(code.firstLine) + "\n" + code.text;
}

// 64-bit FNV-1a over both sources. An 0xFF byte is mixed in after each string, so that splitting
// the same text differently between vertex and fragment source gives different hashes.
uint64_t Fnv1a(const std::string& a, const std::string& b) {
  uint64_t h = 0xcbf29ce484222325ull;
  auto mix = [&h](const std::string& s) {
    for (unsigned char c : s) h = (h ^ c) * 0x100000001b3ull;
    h = (h ^ 0xFFu) * 0x100000001b3ull;
  };
  mix(a);
  mix(b);
  return h | 1ull << 63;  // apart from small ids others may use
}

// Any address mode other than mirror or clamp, wrap included, becomes GL_REPEAT.
GLint GlAddress(DWORD a) {
  switch (a) {
    case D3DTADDRESS_MIRROR: return GL_MIRRORED_REPEAT;
    case D3DTADDRESS_CLAMP: return GL_CLAMP_TO_EDGE;
    default: return GL_REPEAT;
  }
}

// The min filter chooses linear or nearest, and the mip filter chooses the mipmap variant. For
// example, min LINEAR with mip POINT gives GL_LINEAR_MIPMAP_NEAREST; any other mip filter gives no
// mipmapping.
GLint GlMinFilter(const EffectSamplerDesc& s) {
  const bool linear = s.minFilter == D3DTEXF_LINEAR;
  switch (s.mipFilter) {
    case D3DTEXF_POINT: return linear ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST;
    case D3DTEXF_LINEAR: return linear ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_LINEAR;
    default: return linear ? GL_LINEAR : GL_NEAREST;
  }
}

// Parameter values live in one flat float array at per-parameter offsets. Set calls write values_,
// and CommitChanges (also run by BeginPass) snapshots them into committed_, which each draw
// uploads through Apply.
class Effect final : public ComObject<ID3DXEffect> {
 public:
  // gl_ stays null when the device is not a GlDevice; every GL step below is then skipped.
  Effect(IDirect3DDevice9* device, EffectDesc desc) : device_(ComPtr<IDirect3DDevice9>::Share(device)), desc_(std::move(desc)) {
    gl_ = d3d9::AsGlDevice(device);
    size_t floats = 0;
    for (const auto& p : desc_.parameters) {
      offsets_.push_back(floats);
      // Offsets are running sums of EffectTypeFloats times elements. For example, a 16-float
      // parameter followed by a 4-float one with 3 elements gets offsets 0 and 16, and values_
      // holds 28 floats.
      floats += static_cast<size_t>(EffectTypeFloats(p.type)) * p.elements;
    }
    values_.assign(floats, 0.0f);
    committed_ = values_;
    // Texture slots are indexed by each texture parameter's textureSlot, not by parameter index.
    textures_.resize(kEffectMaxTextures);
    committedTextures_.resize(kEffectMaxTextures);
    for (size_t t = 0; t < desc_.techniques.size(); ++t)
      for (size_t p = 0; p < desc_.techniques[t].passes.size(); ++p) {
        const EffectPassDesc& pass = desc_.techniques[t].passes[p];
        // Each pass is kept behind a unique_ptr so the raw pointer captured by apply stays valid
        // while the vector grows. desc points into desc_, which the Effect holds for its whole
        // life.
        auto prog = std::make_unique<PassProgram>();
        prog->desc = &pass;
        // Without vertex code, vertexSource stays empty, and Check skips the vertex stage.
        if (pass.vertexCode >= 0)
          prog->program.vertexSource = VertexSource(desc_, desc_.code[static_cast<size_t>(pass.vertexCode)]);
        prog->program.fragmentSource =
            FragmentSource(desc_, desc_.code[static_cast<size_t>(pass.fragmentCode)]);
        // Passes with identical sources get the same id.
        prog->program.id = Fnv1a(prog->program.vertexSource, prog->program.fragmentSource);
        PassProgram* raw = prog.get();
        prog->program.apply = [this, raw](GLuint program) { Apply(*raw, program); };
        passes_[t].push_back(std::move(prog));
      }
  }

  ~Effect() override {
    if (begun_) End();
    // Deleting GL objects needs the context current, so MakeCurrent is only called when there is
    // something to delete.
    if (gl_ && (black_ || HasSamplers())) {
      gl_->MakeCurrent();
      if (black_) glDeleteTextures(1, &black_);
      for (auto& t : passes_)
        for (auto& p : t.second)
          if (!p->samplers.empty()) glDeleteSamplers(static_cast<GLsizei>(p->samplers.size()), p->samplers.data());
    }
  }

  // Compiles every stage to report GLSL errors at creation. The compiled shaders stay
  // in the context's cache, where the first draw of a pass finds them.
  std::optional<std::string> Check() {
    // Without a GL device nothing can be compiled, and creation succeeds unchecked.
    if (!gl_) return std::nullopt;
    gl_->MakeCurrent();
    d3d9::FfpProgramCache& cache = gl_->programs();
    std::string error;
    for (auto& t : passes_)
      for (auto& p : t.second) {
        if (!p->program.vertexSource.empty() &&
            !cache.Shader(GL_VERTEX_SHADER, p->program.vertexSource, &error))
          return "vertex stage: " + error;
        // Only the first failing stage is reported, prefixed with its stage name.
        if (!cache.Shader(GL_FRAGMENT_SHADER, p->program.fragmentSource, &error))
          return "fragment stage: " + error;
      }
    return std::nullopt;
  }

  // A handle is the c_str of the name stored in desc_. Lookups compare string contents, so the
  // handle and a plain name string both work wherever a D3DXHANDLE is taken.
  D3DXHANDLE GetTechniqueByName(LPCSTR name) override {
    const int t = FindTechnique(name);
    return t < 0 ? nullptr : desc_.techniques[static_cast<size_t>(t)].name.c_str();
  }
  D3DXHANDLE GetParameterByName(D3DXHANDLE parent, LPCSTR name) override {
    // Only top-level parameters exist: any parent handle yields null.
    if (parent) return nullptr;
    const int p = FindParameter(name);
    return p < 0 ? nullptr : desc_.parameters[static_cast<size_t>(p)].name.c_str();
  }
  D3DXHANDLE GetCurrentTechnique() override { return desc_.techniques[technique_].name.c_str(); }
  // Takes effect at the next Begin, which reads technique_ for the pass count, and at BeginPass,
  // which picks passes from it.
  HRESULT SetTechnique(D3DXHANDLE technique) override {
    const int t = FindTechnique(technique);
    if (t < 0) return D3DERR_INVALIDCALL;
    technique_ = static_cast<size_t>(t);
    return D3D_OK;
  }

  HRESULT SetFloat(D3DXHANDLE parameter, FLOAT value) override { return SetFloats(parameter, &value, 1); }
  HRESULT SetFloatArray(D3DXHANDLE parameter, const FLOAT* values, UINT count) override {
    if (!values && count) return D3DERR_INVALIDCALL;
    return SetFloats(parameter, values, count);
  }
  HRESULT SetVector(D3DXHANDLE parameter, const D3DXVECTOR4* vector) override {
    if (!vector) return D3DERR_INVALIDCALL;
    const FLOAT v[4] = {vector->x, vector->y, vector->z, vector->w};
    return SetFloats(parameter, v, 4);
  }
  HRESULT SetMatrix(D3DXHANDLE parameter, const D3DXMATRIX* matrix) override {
    const int p = FindParameter(parameter);
    if (!matrix || p < 0 || desc_.parameters[static_cast<size_t>(p)].type != EffectType::Float4x4)
      return D3DERR_INVALIDCALL;
    // Only the first 16 floats of the parameter are written.
    std::memcpy(&values_[offsets_[static_cast<size_t>(p)]], matrix->m, 16 * sizeof(FLOAT));
    return D3D_OK;
  }
  HRESULT SetTexture(D3DXHANDLE parameter, IDirect3DBaseTexture9* texture) override {
    const int p = FindParameter(parameter);
    if (p < 0 || desc_.parameters[static_cast<size_t>(p)].type != EffectType::Texture)
      return D3DERR_INVALIDCALL;
    // The texture is stored for its slot and reaches draws only after CommitChanges or the next
    // BeginPass.
    textures_[static_cast<size_t>(desc_.parameters[static_cast<size_t>(p)].textureSlot)] = ComPtr<IDirect3DBaseTexture9>::Share(texture);
    return D3D_OK;
  }
  HRESULT GetFloatArray(D3DXHANDLE parameter, FLOAT* values, UINT count) override {
    const int p = FindParameter(parameter);
    if (p < 0 || (!values && count)) return D3DERR_INVALIDCALL;
    const auto& d = desc_.parameters[static_cast<size_t>(p)];
    // Copies out at most the parameter's own floats. A larger count leaves the rest of values
    // untouched.
    const size_t n = std::min<size_t>(count, size_t{EffectTypeFloats(d.type)} * d.elements);
    if (n) std::memcpy(values, &values_[offsets_[static_cast<size_t>(p)]], n * sizeof(FLOAT));
    return d.type == EffectType::Texture ? D3DERR_INVALIDCALL : D3D_OK;
  }

  HRESULT Begin(UINT* passes, DWORD flags) override {
    if (begun_) return D3DERR_INVALIDCALL;
    begun_ = true;
    saved_.reset();
    // The device state saved here is restored by End. With D3DXFX_DONOTSAVESTATE nothing is saved
    // or restored.
    if (gl_ && !(flags & D3DXFX_DONOTSAVESTATE)) saved_ = gl_->SaveState();
    if (passes) *passes = static_cast<UINT>(desc_.techniques[technique_].passes.size());
    return D3D_OK;
  }
  HRESULT BeginPass(UINT pass) override {
    const auto& list = passes_[technique_];
    if (!begun_ || inPass_ || pass >= list.size()) return D3DERR_INVALIDCALL;
    inPass_ = true;
    // Committing first means every Set call made before BeginPass reaches this pass's draws.
    CommitChanges();
    const PassProgram& p = *list[pass];
    // The pass's render states go through the device like any caller's. They remain after EndPass
    // until End restores the saved state.
    for (const auto& [state, value] : p.desc->renderStates) device_->SetRenderState(state, value);
    // The device runs program.apply at each draw while this program is set.
    if (gl_) gl_->SetEffectProgram(&p.program);
    return D3D_OK;
  }
  HRESULT CommitChanges() override {
    if (!inPass_) return D3DERR_INVALIDCALL;
    // Values set after the last commit stay out of draws until this runs.
    committed_ = values_;
    committedTextures_ = textures_;
    return D3D_OK;
  }
  HRESULT EndPass() override {
    if (!inPass_) return D3DERR_INVALIDCALL;
    inPass_ = false;
    if (gl_) gl_->SetEffectProgram(nullptr);
    return D3D_OK;
  }
  HRESULT End() override {
    if (!begun_) return D3DERR_INVALIDCALL;
    // End also closes a pass left open, so the effect program is unset before state is restored.
    if (inPass_) EndPass();
    begun_ = false;
    if (saved_ && gl_) gl_->RestoreState(*saved_);
    saved_.reset();
    // Textures stay referenced by the parameters, not by a finished run.
    for (auto& t : committedTextures_) t = nullptr;
    return D3D_OK;
  }

  // A texture parameter holding a default-pool texture (a render target the caller bound,
  // such as the picture drawn so far) lets go of it, so the device can be reset; the
  // caller binds its targets again before the next draw.
  HRESULT OnLostDevice() override {
    // Only plain 2D textures are checked, by the pool of level 0. Cube and volume textures keep
    // their references.
    for (auto& t : textures_) {
      if (!t || t->GetType() != D3DRTYPE_TEXTURE) continue;
      D3DSURFACE_DESC desc{};
      if (static_cast<IDirect3DTexture9*>(t.Get())->GetLevelDesc(0, &desc) == D3D_OK && desc.Pool == D3DPOOL_DEFAULT)
        t = nullptr;
    }
    return D3D_OK;
  }
  HRESULT OnResetDevice() override { return D3D_OK; }
  HRESULT GetDevice(IDirect3DDevice9** device) override {
    if (!device) return D3DERR_INVALIDCALL;
    *device = device_.Get();
    device_->AddRef();
    return D3D_OK;
  }

 private:
  struct PassProgram {
    const EffectPassDesc* desc = nullptr;
    d3d9::EffectProgram program;
    // Indexed by texture slot in Apply; their GL names are deleted by the destructor.
    std::vector<GLuint> samplers;  // per texture slot, made at the first draw
    // Keyed by GL program name, holding one location per parameter in parameter order. A location
    // is -1 where the linker kept no active uniform of that name.
    std::unordered_map<GLuint, std::vector<GLint>> locations;  // per linked program
  };

  bool HasSamplers() const {
    for (const auto& t : passes_)
      for (const auto& p : t.second)
        if (!p->samplers.empty()) return true;
    return false;
  }

  int FindTechnique(LPCSTR name) const {
    if (!name) return -1;
    for (size_t i = 0; i < desc_.techniques.size(); ++i)
      if (desc_.techniques[i].name == name) return static_cast<int>(i);
    return -1;
  }
  int FindParameter(LPCSTR name) const {
    if (!name) return -1;
    for (size_t i = 0; i < desc_.parameters.size(); ++i)
      if (desc_.parameters[i].name == name) return static_cast<int>(i);
    return -1;
  }
  HRESULT SetFloats(D3DXHANDLE parameter, const FLOAT* values, UINT count) {
    const int p = FindParameter(parameter);
    if (p < 0) return D3DERR_INVALIDCALL;
    const auto& d = desc_.parameters[static_cast<size_t>(p)];
    if (d.type == EffectType::Texture) return D3DERR_INVALIDCALL;
    // The count is clamped to the parameter's size. For example, a 3-float parameter given 4
    // values takes the first 3. Fewer values overwrite only a prefix, and the rest keep their
    // earlier values.
    const size_t n = std::min<size_t>(count, size_t{EffectTypeFloats(d.type)} * d.elements);
    if (n) std::memcpy(&values_[offsets_[static_cast<size_t>(p)]], values, n * sizeof(FLOAT));
    return D3D_OK;
  }

  // At each draw of a pass, with its program bound and the context current.
  void Apply(PassProgram& pass, GLuint program) {
    // The 1x1 black texture is created on the scratch unit so the units the draw uses are not
    // disturbed. MAX_LEVEL 0 keeps it complete under the mipmapped min filters samplers may carry.
    if (!black_) {
      const GLubyte opaqueBlack[4] = {0, 0, 0, 255};
      glActiveTexture(GL_TEXTURE0 + d3d9::kScratchTextureUnit);
      glGenTextures(1, &black_);
      glBindTexture(GL_TEXTURE_2D, black_);
      glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, opaqueBlack);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    }
    // Samplers are created at the first draw, since only then is the context known to be current.
    if (pass.samplers.empty() && !pass.desc->samplers.empty()) {
      pass.samplers.resize(pass.desc->samplers.size());
      glGenSamplers(static_cast<GLsizei>(pass.samplers.size()), pass.samplers.data());
      for (size_t s = 0; s < pass.samplers.size(); ++s) {
        const EffectSamplerDesc& d = pass.desc->samplers[s];
        glSamplerParameteri(pass.samplers[s], GL_TEXTURE_WRAP_S, GlAddress(d.addressU));
        glSamplerParameteri(pass.samplers[s], GL_TEXTURE_WRAP_T, GlAddress(d.addressV));
        glSamplerParameteri(pass.samplers[s], GL_TEXTURE_MIN_FILTER, GlMinFilter(d));
        glSamplerParameteri(pass.samplers[s], GL_TEXTURE_MAG_FILTER,
                            d.magFilter == D3DTEXF_LINEAR ? GL_LINEAR : GL_NEAREST);
      }
    }
    auto found = pass.locations.find(program);
    if (found == pass.locations.end()) {
      std::vector<GLint> locs;
      for (const auto& p : desc_.parameters) locs.push_back(glGetUniformLocation(program, p.name.c_str()));
      found = pass.locations.emplace(program, std::move(locs)).first;
    }
    const std::vector<GLint>& locs = found->second;
    for (size_t i = 0; i < desc_.parameters.size(); ++i) {
      const EffectParameterDesc& p = desc_.parameters[i];
      const GLint loc = locs[i];
      const GLsizei n = static_cast<GLsizei>(p.elements);
      const float* v = committed_.data() + offsets_[i];
      if (p.type == EffectType::Texture) {
        // Texture units are bound even when the shader dropped the uniform. A slot whose texture
        // has no GL name (0) gets the black texture instead.
        const GLuint unit = d3d9::kEffectTextureUnit + static_cast<GLuint>(p.textureSlot);
        const GLuint name = GlDevice::GlTextureOf(committedTextures_[static_cast<size_t>(p.textureSlot)].Get());
        glActiveTexture(GL_TEXTURE0 + unit);
        glBindTexture(GL_TEXTURE_2D, name ? name : black_);
        glBindSampler(unit, pass.samplers[static_cast<size_t>(p.textureSlot)]);
        if (loc >= 0) glUniform1i(loc, static_cast<GLint>(unit));
        continue;
      }
      if (loc < 0) continue;
      switch (p.type) {
        // Uniforms upload from committed_, and n is the element count, so a whole array goes in
        // one call.
        case EffectType::Float: glUniform1fv(loc, n, v); break;
        case EffectType::Float2: glUniform2fv(loc, n, v); break;
        case EffectType::Float3: glUniform3fv(loc, n, v); break;
        case EffectType::Float4: glUniform4fv(loc, n, v); break;
        // Rows of a D3DX matrix are GL columns: M * p in GLSL is p x M.
        case EffectType::Float4x4: glUniformMatrix4fv(loc, n, GL_FALSE, v); break;
        case EffectType::Texture: break;
      }
    }
  }

  ComPtr<IDirect3DDevice9> device_;
  GlDevice* gl_ = nullptr;
  EffectDesc desc_;
  // offsets_ holds, for each parameter, its first float in values_ and committed_.
  std::vector<size_t> offsets_;
  std::vector<float> values_, committed_;
  std::vector<ComPtr<IDirect3DBaseTexture9>> textures_, committedTextures_;
  // The key is the technique index, and the vector holds that technique's passes in order.
  std::unordered_map<size_t, std::vector<std::unique_ptr<PassProgram>>> passes_;
  size_t technique_ = 0;
  bool begun_ = false, inPass_ = false;
  std::optional<d3d9::SavedDeviceState> saved_;
  GLuint black_ = 0;
};

void SetErrors(ID3DXBuffer** errors, const std::string& message) {
  if (!errors) return;
  // The size includes the terminating NUL, so the buffer reads as a C string. If the buffer cannot
  // be created, *errors stays null.
  if (FAILED(D3DXCreateBuffer(static_cast<DWORD>(message.size() + 1), errors))) return;
  std::memcpy((*errors)->GetBufferPointer(), message.c_str(), message.size() + 1);
}

}  // namespace
}  // namespace sw::d3dx9

// Macros, include handler, flags and pool are accepted but not used.
HRESULT D3DXCreateEffect(IDirect3DDevice9* device, LPCVOID data, UINT size, const D3DXMACRO*,
                         LPD3DXINCLUDE, DWORD, LPD3DXEFFECTPOOL, ID3DXEffect** effect,
                         ID3DXBuffer** errors) {
  using namespace sw::d3dx9;
  if (errors) *errors = nullptr;
  if (!effect) return D3DERR_INVALIDCALL;
  *effect = nullptr;
  if (!device) return D3DERR_INVALIDCALL;
  // Only the text effect format is accepted; a compiled binary and any other input are refused
  // with a message.
  switch (ClassifyEffectInput(data, size)) {
    case EffectInputKind::CompiledBinary:
      SetErrors(errors, "compiled binary effects are not supported; use the text effect format");
      return D3DXERR_INVALIDDATA;
    case EffectInputKind::Other:
      SetErrors(errors, "not an effect of ours (first line must be 'sweffect 1')");
      return D3DXERR_INVALIDDATA;
    case EffectInputKind::Ours: break;
  }
  EffectDesc desc;
  std::string why;
  if (!ParseEffect(data, size, &desc, &why)) {
    SetErrors(errors, why);
    return D3DXERR_INVALIDDATA;
  }
  auto* made = new Effect(device, std::move(desc));
  // Compiling now reports GLSL errors at creation rather than at the first draw.
  if (auto error = made->Check()) {
    SetErrors(errors, *error);
    // The failed effect is released through its reference count, not deleted directly, and *effect
    // stays null.
    made->Release();
    return E_FAIL;
  }
  *effect = made;
  return D3D_OK;
}
