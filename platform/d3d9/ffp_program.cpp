/*
 * Turns an FfpKey into GLSL 330 vertex and fragment texts that emulate the fixed-function
 * pipeline, then compiles, links and caches them for one GL context. The vertex text transforms
 * positions or maps pretransformed screen positions, lights with one directional light, and
 * computes two texture coordinates. The fragment text chains up to two combiner stages, then adds
 * specular and applies the alpha test. FfpProgramCache compiles each shader text once and links
 * each shader pair once. It maps keys and custom-stage names to those shared programs, and keeps
 * failures so they are not retried.
 */
#include "platform/d3d9/ffp_program.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <vector>

#include "platform/d3d9/d3d9types.h"
#include "platform/log.h"

namespace sw::d3d9 {

// Hashing raw bytes works because FfpKey is made only of uint8_t members with no padding, as the
// static_assert on its size checks. It matches operator==, which compares the same bytes with
// memcmp.
size_t FfpKeyHash::operator()(const FfpKey& k) const {
  // FNV-1a over the key's bytes.
  const auto* p = reinterpret_cast<const unsigned char*>(&k);
  uint64_t h = 1469598103934665603ull;
  for (size_t i = 0; i < sizeof k; ++i) h = (h ^ p[i]) * 1099511628211ull;
  return static_cast<size_t>(h);
}

namespace {

// The vertex stage's out block and the fragment stage's in block are both built from this one
// text, and custom fragment stages get it through FfpVaryingMembers. A change here therefore
// reaches every stage that must match it.
const char* kVaryings =
    "vec4 vDiffuse;\n"
    "vec4 vSpecular;\n"
    "vec2 vTex0;\n"
    "vec2 vTex1;\n";

// Material colour source: 0 material, 1 vertex diffuse, 2 vertex specular (when present).
std::string MaterialColour(const FfpKey& k, int source, const char* material) {
  // A vertex colour is used only when the vertex has it; for example, COLOR1 without a diffuse
  // colour falls back to the material uniform passed in.
  if (source == D3DMCS_COLOR1 && k.hasDiffuse) return "aDiffuse";
  if (source == D3DMCS_COLOR2 && k.hasSpecular) return "aSpecular";
  return material;
}

// Builds the GLSL expression for stage s's coordinates. Generated coordinates win over vertex
// sets. A set index at or beyond texCount yields the constant (0, 0, 1, 0).
std::string TexCoord(const FfpKey& k, int s) {
  const FfpStageKey& st = k.stage[s];
  std::string in;
  if (st.texGen == 1) {
    in = "vec4(P, 1.0)";
  } else if (st.texGen == 2) {
    in = "vec4(N, 1.0)";
  } else if (st.texCoordSet < k.texCount) {
    // Two-component coordinates are extended with 1 for the texture transform.
    in = st.texCoordSet == 0 ? "vec4(aTex0, 1.0, 0.0)" : "vec4(aTex1, 1.0, 0.0)";
  } else {
    in = "vec4(0.0, 0.0, 1.0, 0.0)";
  }
  // For example, stage 1 reading set 0 with a transform gives "(uTexMatrix1 * vec4(aTex0, 1.0,
  // 0.0)).xy"; only xy is kept, with no division by w.
  if (st.transformCount) return "(uTexMatrix" + std::to_string(s) + " * " + in + ").xy";
  return in + ".xy";
}

}  // namespace

const char* FfpVaryingMembers() { return kVaryings; }

// All uniforms are declared whatever the key. Those the chosen branches never read have no
// location after linking, and FindFfpUniforms then returns -1 for them.
std::string FfpVertexSource(const FfpKey& k) {
  std::ostringstream o;
  o << "#version 330 core\n"
       "layout(location = 0) in vec4 aPosition;\n"
       "layout(location = 1) in vec3 aNormal;\n"
       "layout(location = 2) in vec4 aDiffuse;\n"
       "layout(location = 3) in vec2 aTex0;\n"
       "layout(location = 4) in vec2 aTex1;\n"
       "layout(location = 5) in vec4 aSpecular;\n"
       "uniform mat4 uWorldView;\n"
       "uniform mat3 uNormalMatrix;\n"
       "uniform mat4 uProjection;\n"
       "uniform vec4 uViewport;\n"
       "uniform mat4 uTexMatrix0;\n"
       "uniform mat4 uTexMatrix1;\n"
       "uniform vec4 uAmbient;\n"
       "uniform vec4 uMatDiffuse, uMatAmbient, uMatSpecular, uMatEmissive;\n"
       "uniform float uMatPower;\n"
       "uniform vec4 uLightDiffuse, uLightSpecular, uLightAmbient;\n"
       "uniform vec3 uLightDirection;\n"
       "uniform float uLightOn;\n"
       "uniform float uPointSize;\n"
       "out "
    << "Varyings {\n" << kVaryings << "} v;\n"
    << "void main() {\n"
       "  vec3 P = vec3(0.0);\n"
       "  vec3 N = vec3(0.0);\n";
  // The viewport is read as (x, y, width, height). Adding 0.5 puts Direct3D's integer pixel
  // positions on GL pixel centres: for x = 0 with a 640-wide viewport, ndc.x = 2 * 0.5 / 640 - 1 =
  // -0.9984375, the centre of GL pixel 0. Multiplying by w undoes the later perspective divide,
  // and z in [0, 1] becomes [-1, 1].
  if (k.pretransformed) {
    // Screen coordinates with Direct3D's pixel centres; 1/rhw becomes w.
    o << "  float w = aPosition.w != 0.0 ? 1.0 / aPosition.w : 1.0;\n"
         "  vec2 ndc = vec2(2.0 * (aPosition.x + 0.5 - uViewport.x) / uViewport.z - 1.0,\n"
         "                  1.0 - 2.0 * (aPosition.y + 0.5 - uViewport.y) / uViewport.w);\n"
         "  gl_Position = vec4(ndc.x * w, -ndc.y * w, (2.0 * aPosition.z - 1.0) * w, w);\n";
  } else {
    // Both paths negate y for gl_Position, so Direct3D's top row ends at GL y = -1.
    o << "  vec4 pc = uWorldView * vec4(aPosition.xyz, 1.0);\n"
         "  P = pc.xyz;\n";
    // Without a normal, N stays zero, so NdotL and NdotH are 0 and only emissive and ambient light
    // remain. The length check keeps normalize away from a zero vector.
    if (k.hasNormal) {
      o << "  N = uNormalMatrix * aNormal;\n";
      if (k.normalizeNormals) o << "  if (dot(N, N) > 0.0) N = normalize(N);\n";
    }
    // clip.w / width is half a pixel in clip units, giving the same half-pixel shift as the
    // pretransformed path. 2 * z - w maps Direct3D's depth range [0, w] to GL's [-w, w].
    o << "  vec4 clip = uProjection * pc;\n"
         "  clip.x += clip.w / uViewport.z;\n"
         "  clip.y -= clip.w / uViewport.w;\n"
         "  gl_Position = vec4(clip.x, -clip.y, 2.0 * clip.z - clip.w, clip.w);\n";
  }
  // Emissive and global ambient always apply. uLightOn scales the one light's ambient and diffuse
  // terms, so a value of 0 turns that light off without a new program. Diffuse alpha comes from
  // the diffuse material source.
  if (k.lighting) {
    o << "  vec4 Md = " << MaterialColour(k, k.diffuseSource, "uMatDiffuse") << ";\n"
      << "  vec4 Ma = " << MaterialColour(k, k.ambientSource, "uMatAmbient") << ";\n"
      << "  vec4 Ms = " << MaterialColour(k, k.specularSource, "uMatSpecular") << ";\n"
      << "  vec4 Me = " << MaterialColour(k, k.emissiveSource, "uMatEmissive") << ";\n"
      << "  vec3 L = uLightDirection;\n"
         "  float NdotL = max(dot(N, L), 0.0);\n"
         "  vec3 lit = Me.rgb + Ma.rgb * uAmbient.rgb\n"
         "      + uLightOn * (Ma.rgb * uLightAmbient.rgb + Md.rgb * uLightDiffuse.rgb * NdotL);\n"
         "  v.vDiffuse = clamp(vec4(lit, Md.a), 0.0, 1.0);\n";
    // The eye is at the camera-space origin; the zero-length check keeps normalize off a vertex
    // that lies exactly at the eye.
    if (k.localViewer)
      o << "  vec3 toEye = dot(P, P) > 0.0 ? normalize(-P) : vec3(0.0, 0.0, -1.0);\n";
    else
      o << "  vec3 toEye = vec3(0.0, 0.0, -1.0);\n";
    // The power check matters because pow(x, 0.0) would be 1 and light every lit vertex with full
    // specular. Specular alpha is always 0.
    o << "  vec3 H = toEye + L;\n"
         "  H = dot(H, H) > 0.0 ? normalize(H) : H;\n"
         "  float NdotH = max(dot(N, H), 0.0);\n"
         "  float sp = (NdotH > 0.0 && uMatPower > 0.0) ? pow(NdotH, uMatPower) : 0.0;\n"
         "  v.vSpecular = vec4(clamp(uLightOn * Ms.rgb * uLightSpecular.rgb * sp, 0.0, 1.0), 0.0);\n";
  } else {
    // Without lighting, a missing vertex colour becomes white diffuse or black specular.
    o << "  v.vDiffuse = " << (k.hasDiffuse ? "aDiffuse" : "vec4(1.0)") << ";\n"
      << "  v.vSpecular = " << (k.hasSpecular ? "aSpecular" : "vec4(0.0)") << ";\n";
  }
  // kFfpStages must match the number of vTex members in kVaryings.
  for (int s = 0; s < kFfpStages; ++s) o << "  v.vTex" << s << " = " << TexCoord(k, s) << ";\n";
  if (k.pointSprite) o << "  gl_PointSize = uPointSize;\n";
  else o << "  gl_PointSize = max(uPointSize, 1.0);\n";
  o << "}\n";
  return o.str();
}

namespace {

// Alpha replication is applied before the complement. For example, TEXTURE with both flags on
// stage 0 gives "(vec4(1.0) - vec4(tex0.a))". Selectors not listed read as zero.
std::string Arg(DWORD a, int stage) {
  std::string base;
  switch (a & D3DTA_SELECTMASK) {
    case D3DTA_DIFFUSE: base = "v.vDiffuse"; break;
    case D3DTA_CURRENT: base = "cur"; break;
    case D3DTA_TEXTURE: base = "tex" + std::to_string(stage); break;
    case D3DTA_TFACTOR: base = "uTFactor"; break;
    case D3DTA_SPECULAR: base = "v.vSpecular"; break;
    default: base = "vec4(0.0)"; break;
  }
  if (a & D3DTA_ALPHAREPLICATE) base = "vec4(" + base + ".a)";
  if (a & D3DTA_COMPLEMENT) base = "(vec4(1.0) - " + base + ")";
  return base;
}

// Each blend op writes mix(a2, a1, f), which is a1 * f + a2 * (1 - f). DOTPRODUCT3 puts its one
// value in all four channels. Ops not listed, including the bump ops handled by the caller, return
// a1.
std::string Op(DWORD op, const std::string& a1, const std::string& a2, int stage) {
  const std::string t = "tex" + std::to_string(stage);
  switch (op) {
    case D3DTOP_SELECTARG1: return a1;
    case D3DTOP_SELECTARG2: return a2;
    case D3DTOP_MODULATE: return a1 + " * " + a2;
    case D3DTOP_MODULATE2X: return "2.0 * " + a1 + " * " + a2;
    case D3DTOP_MODULATE4X: return "4.0 * " + a1 + " * " + a2;
    case D3DTOP_ADD: return a1 + " + " + a2;
    case D3DTOP_ADDSIGNED: return a1 + " + " + a2 + " - vec4(0.5)";
    case D3DTOP_ADDSIGNED2X: return "2.0 * (" + a1 + " + " + a2 + " - vec4(0.5))";
    case D3DTOP_SUBTRACT: return a1 + " - " + a2;
    case D3DTOP_ADDSMOOTH: return a1 + " + " + a2 + " - " + a1 + " * " + a2;
    case D3DTOP_BLENDDIFFUSEALPHA: return "mix(" + a2 + ", " + a1 + ", v.vDiffuse.a)";
    case D3DTOP_BLENDTEXTUREALPHA: return "mix(" + a2 + ", " + a1 + ", " + t + ".a)";
    case D3DTOP_BLENDFACTORALPHA: return "mix(" + a2 + ", " + a1 + ", uTFactor.a)";
    case D3DTOP_BLENDCURRENTALPHA: return "mix(" + a2 + ", " + a1 + ", cur.a)";
    case D3DTOP_MODULATEALPHA_ADDCOLOR: return "(" + a1 + " + " + a1 + ".a * " + a2 + ")";
    case D3DTOP_DOTPRODUCT3:
      return "vec4(4.0 * dot((" + a1 + ").rgb - vec3(0.5), (" + a2 + ").rgb - vec3(0.5)))";
    default: return a1;
  }
}

// These let StageReadsTexture ignore an argument that selects the texture but that the op never
// reads.
bool ReadsArg1(DWORD op) { return op != D3DTOP_SELECTARG2 && op != D3DTOP_DISABLE; }
bool ReadsArg2(DWORD op) { return op != D3DTOP_SELECTARG1 && op != D3DTOP_DISABLE; }

}  // namespace

// The bump ops and BLENDTEXTUREALPHA sample the texture whatever their arguments. For example,
// SELECTARG2 with arg1 TEXTURE and arg2 DIFFUSE gives false.
bool StageReadsTexture(DWORD op, DWORD arg1, DWORD arg2) {
  if (op == D3DTOP_DISABLE) return false;
  if (op == D3DTOP_BUMPENVMAP || op == D3DTOP_BUMPENVMAPLUMINANCE) return true;
  if (op == D3DTOP_BLENDTEXTUREALPHA) return true;
  return (ReadsArg1(op) && (arg1 & D3DTA_SELECTMASK) == D3DTA_TEXTURE) ||
         (ReadsArg2(op) && (arg2 & D3DTA_SELECTMASK) == D3DTA_TEXTURE);
}

// cur starts as the interpolated diffuse colour, and each stage in turn replaces it. bump carries
// a bump stage's offset into the coordinates of the next stage only.
std::string FfpFragmentSource(const FfpKey& k) {
  std::ostringstream o;
  o << "#version 330 core\n"
       "in Varyings {\n" << kVaryings << "} v;\n"
       "uniform sampler2D uTex0;\n"
       "uniform sampler2D uTex1;\n"
       "uniform mat2 uBump0;\n"
       "uniform mat2 uBump1;\n"
       "uniform vec4 uTFactor;\n"
       "uniform float uAlphaRef;\n"
       "out vec4 fragColor;\n"
       "void main() {\n"
       "  vec4 cur = v.vDiffuse;\n"
       "  vec2 bump = vec2(0.0);\n";
  // This return skips everything below, including specular and the alpha test, so the key may set
  // textureAsIs only when neither applies.
  if (k.textureAsIs) {
    // A sampled unsigned-normalised colour lies in [0, 1] already, and the alpha is one
    // wherever the texture is sampled: only the colour channels are read.
    o << "  fragColor = vec4(texture(uTex0, v.vTex0).rgb, 1.0);\n}\n";
    return o.str();
  }
  for (int s = 0; s < kFfpStages; ++s) {
    const FfpStageKey& st = k.stage[s];
    // An unset colorOp of 0 also ends the chain, and later stages are ignored even if they are
    // enabled.
    if (st.colorOp == 0 || st.colorOp == D3DTOP_DISABLE) break;
    // With point sprites, every stage samples at gl_PointCoord instead of its own coordinates.
    const std::string coord =
        k.pointSprite ? std::string("gl_PointCoord") : "v.vTex" + std::to_string(s);
    o << "  {\n";
    if (st.hasTexture)
      o << "    vec4 tex" << s << " = texture(uTex" << s << ", " << coord << " + bump);\n";
    else
      o << "    vec4 tex" << s << " = vec4(0.0);\n";
    // The reset comes after this stage's sample, so an offset moves exactly one following stage.
    o << "    bump = vec2(0.0);\n";
    // A bump stage leaves cur unchanged.
    if (st.colorOp == D3DTOP_BUMPENVMAP || st.colorOp == D3DTOP_BUMPENVMAPLUMINANCE) {
      // The signed (du, dv) moves the next stage's coordinates; no colour of its own.
      if (st.hasTexture) o << "    bump = uBump" << s << " * tex" << s << ".rg;\n";
      o << "  }\n";
      continue;
    }
    // A stage that would sample a texture it lacks passes cur through rather than combining with
    // zeros. Alpha also passes through when alphaOp is disabled.
    const bool colourMissing =
        !st.hasTexture && StageReadsTexture(st.colorOp, st.colorArg1, st.colorArg2);
    const bool alphaMissing = st.alphaOp == D3DTOP_DISABLE ||
        (!st.hasTexture && StageReadsTexture(st.alphaOp, st.alphaArg1, st.alphaArg2));
    o << "    vec3 c = "
      << (colourMissing ? std::string("cur")
                        : "(" + Op(st.colorOp, Arg(st.colorArg1, s), Arg(st.colorArg2, s), s) + ")")
      << ".rgb;\n";
    o << "    float a = "
      << (alphaMissing ? std::string("cur")
                       : "(" + Op(st.alphaOp, Arg(st.alphaArg1, s), Arg(st.alphaArg2, s), s) + ")")
      << ".a;\n";
    // Clamping after each stage keeps intermediate results in [0, 1]; for example, ADDSIGNED of
    // 0.1 and 0.2 gives -0.2, which becomes 0 before the next stage.
    o << "    cur = clamp(vec4(c, a), 0.0, 1.0);\n"
         "  }\n";
  }
  // Specular is added after every stage, to colour only.
  if (k.specularEnable) o << "  cur.rgb = clamp(cur.rgb + v.vSpecular.rgb, 0.0, 1.0);\n";
  if (k.alphaTest) {
    // The table is indexed by the D3DCMP value (1 NEVER to 8 ALWAYS), and values above 8 count as
    // ALWAYS. Alpha is compared on a 0-255 scale: 0.5 gives floor(127.5 + 0.5) = 128, which passes
    // GREATER against a reference of 127.
    static const char* kCompare[] = {"false", "false", "<", "==", "<=", ">", "!=", ">=", "true"};
    const int f = k.alphaTest <= 8 ? k.alphaTest : 8;
    if (f == D3DCMP_NEVER) o << "  discard;\n";
    else if (f != D3DCMP_ALWAYS)
      o << "  if (!(floor(cur.a * 255.0 + 0.5) " << kCompare[f] << " uAlphaRef)) discard;\n";
  }
  o << "  fragColor = cur;\n}\n";
  return o.str();
}

namespace {

// Compiles one shader; 0 and the driver's message in *error when it is refused.
GLuint Compile(GLenum type, const std::string& text, std::string* error) {
  GLuint sh = glCreateShader(type);
  const char* src = text.c_str();
  glShaderSource(sh, 1, &src, nullptr);
  glCompileShader(sh);
  GLint ok = 0;
  glGetShaderiv(sh, GL_COMPILE_STATUS, &ok);
  if (ok) return sh;
  GLint length = 0;
  glGetShaderiv(sh, GL_INFO_LOG_LENGTH, &length);
  // The info log length can be 0, so the buffer keeps at least one byte; resizing to strlen drops
  // the trailing NUL.
  std::string log(static_cast<size_t>(std::max(length, 1)), '\0');
  glGetShaderInfoLog(sh, length, nullptr, log.data());
  log.resize(std::strlen(log.c_str()));
  *error = std::move(log);
  glDeleteShader(sh);
  return 0;
}

void ReportRefused(const std::string& error, const std::string& text) {
  // The whole shader text is logged after the driver's message, so the message can be matched to
  // the text.
  sw::Log(sw::LogLevel::kError, "Direct3D: shader did not compile: %s\n%s", error.c_str(), text.c_str());
}

// Links two compiled shaders with the fixed attribute locations; 0 and a message on
// standard error when the driver refuses.
GLuint LinkShaders(GLuint vs, GLuint fs) {
  GLuint p = glCreateProgram();
  glAttachShader(p, vs);
  glAttachShader(p, fs);
  // Attribute and fragment-output bindings take effect only at link time, so they must come before
  // glLinkProgram.
  glBindAttribLocation(p, kAttrPosition, "aPosition");
  glBindAttribLocation(p, kAttrNormal, "aNormal");
  glBindAttribLocation(p, kAttrDiffuse, "aDiffuse");
  glBindAttribLocation(p, kAttrTexCoord0, "aTex0");
  glBindAttribLocation(p, kAttrTexCoord1, "aTex1");
  glBindAttribLocation(p, kAttrSpecular, "aSpecular");
  glBindFragDataLocation(p, 0, "fragColor");
  glLinkProgram(p);
  // Detaching lets the cache delete the shaders on their own later; the linked program keeps its
  // code.
  glDetachShader(p, vs);
  glDetachShader(p, fs);
  GLint ok = 0;
  glGetProgramiv(p, GL_LINK_STATUS, &ok);
  if (!ok) {
    char log[2048] = {};
    // A longer link log is cut to 2047 characters.
    glGetProgramInfoLog(p, sizeof log, nullptr, log);
    sw::Log(sw::LogLevel::kError, "Direct3D: program did not link: %s", log);
    glDeleteProgram(p);
    return 0;
  }
  return p;
}

}  // namespace

// Builds a one-off program outside any cache. Both shaders are deleted once the link is tried, and
// the vertex shader is deleted when the fragment stage fails.
GLuint LinkProgram(const std::string& vertex, const std::string& fragment) {
  std::string error;
  GLuint vs = Compile(GL_VERTEX_SHADER, vertex, &error);
  if (!vs) {
    ReportRefused(error, vertex);
    return 0;
  }
  GLuint fs = Compile(GL_FRAGMENT_SHADER, fragment, &error);
  if (!fs) {
    ReportRefused(error, fragment);
    glDeleteShader(vs);
    return 0;
  }
  const GLuint p = LinkShaders(vs, fs);
  glDeleteShader(vs);
  glDeleteShader(fs);
  return p;
}

FfpUniforms FindFfpUniforms(GLuint p) {
  FfpUniforms u;
  // glGetUniformLocation returns -1 for a name the program lacks or the linker dropped, so every
  // -1 field means that uniform needs no upload.
  auto at = [p](const char* n) { return glGetUniformLocation(p, n); };
  u.worldView = at("uWorldView");
  u.normalMatrix = at("uNormalMatrix");
  u.projection = at("uProjection");
  u.viewport = at("uViewport");
  u.texMatrix[0] = at("uTexMatrix0");
  u.texMatrix[1] = at("uTexMatrix1");
  u.bump[0] = at("uBump0");
  u.bump[1] = at("uBump1");
  u.sampler[0] = at("uTex0");
  u.sampler[1] = at("uTex1");
  u.tfactor = at("uTFactor");
  u.ambient = at("uAmbient");
  u.matDiffuse = at("uMatDiffuse");
  u.matAmbient = at("uMatAmbient");
  u.matSpecular = at("uMatSpecular");
  u.matEmissive = at("uMatEmissive");
  u.matPower = at("uMatPower");
  u.lightDiffuse = at("uLightDiffuse");
  u.lightSpecular = at("uLightSpecular");
  u.lightAmbient = at("uLightAmbient");
  u.lightDirection = at("uLightDirection");
  u.lightOn = at("uLightOn");
  u.pointSize = at("uPointSize");
  u.alphaRef = at("uAlphaRef");
  return u;
}

// Programs are deleted before shaders, and the GL context must be current.
FfpProgramCache::~FfpProgramCache() {
  for (auto& [k, p] : linked_)
    if (p->program) glDeleteProgram(p->program);
  for (auto& [k, c] : shaders_)
    if (c.shader) glDeleteShader(c.shader);
}

GLuint FfpProgramCache::Shader(GLenum stage, const std::string& text, std::string* error) {
  // The stage letter keeps the same text compiled as vertex and as fragment apart.
  std::string key(1, stage == GL_VERTEX_SHADER ? 'v' : 'f');
  key += text;
  auto it = shaders_.find(key);
  // Refused texts are stored too, with shader 0 and their message, so they are never recompiled;
  // shaderCompiles_ counts every attempt, failures included.
  if (it == shaders_.end()) {
    Compiled c;
    c.shader = Compile(stage, text, &c.error);
    ++shaderCompiles_;
    it = shaders_.emplace(std::move(key), std::move(c)).first;
  }
  if (!it->second.shader && error) *error = it->second.error;
  return it->second.shader;
}

GLuint FfpProgramCache::ShaderFor(GLenum stage, const std::string& text) {
  std::string error;
  const GLuint shader = Shader(stage, text, &error);
  // The refusal is logged on every call, even when the failure was cached.
  if (!shader) ReportRefused(error, text);
  return shader;
}

FfpProgram* FfpProgramCache::Link(GLuint vertex, GLuint fragment, bool samplers) {
  // The two shader names are packed into 64 bits with the vertex name high. samplers is part of
  // the key because the same pair may be linked with or without the sampler setup.
  const std::pair<uint64_t, bool> key{uint64_t{vertex} << 32 | fragment, samplers};
  auto it = linked_.find(key);
  // Failed links are stored with program 0 and returned as they are, so callers must check
  // program.
  if (it != linked_.end()) return it->second.get();
  auto prog = std::make_unique<FfpProgram>();
  prog->program = LinkShaders(vertex, fragment);
  ++links_;
  if (prog->program) {
    prog->u = FindFfpUniforms(prog->program);
    if (samplers) {
      // glUseProgram leaves this program bound, which changes the context's current program for
      // the caller.
      glUseProgram(prog->program);
      if (prog->u.sampler[0] >= 0) glUniform1i(prog->u.sampler[0], 0);
      if (prog->u.sampler[1] >= 0) glUniform1i(prog->u.sampler[1], 1);
    }
  }
  // The unique_ptr keeps the FfpProgram at one address, so pointers held in programs_ and custom_
  // stay valid for the cache's lifetime.
  return linked_.emplace(key, std::move(prog)).first->second.get();
}

// programs_ holds non-owning pointers into linked_. Keys whose texts come out identical reach the
// same shaders and so share one program. A failure is stored as null so later calls return null
// without rebuilding.
FfpProgram* FfpProgramCache::Get(const FfpKey& key) {
  auto it = programs_.find(key);
  if (it != programs_.end()) return it->second && it->second->program ? it->second : nullptr;
  FfpProgram* made = nullptr;
  if (const GLuint vs = ShaderFor(GL_VERTEX_SHADER, FfpVertexSource(key)))
    if (const GLuint fs = ShaderFor(GL_FRAGMENT_SHADER, FfpFragmentSource(key)))
      made = Link(vs, fs, true);
  programs_.emplace(key, made);
  return made && made->program ? made : nullptr;
}

FfpProgram* FfpProgramCache::GetCustom(uint64_t id, const std::string& vertex,
                                       const std::string& fragment, const FfpKey& key) {
  // The key's bytes join the name only when the fixed-function vertex stage is generated, because
  // only then does the key change the program.
  std::string name(reinterpret_cast<const char*>(&id), sizeof id);
  if (vertex.empty()) name.append(reinterpret_cast<const char*>(&key), sizeof key);
  auto it = custom_.find(name);
  if (it != custom_.end()) return it->second && it->second->program ? it->second : nullptr;
  FfpProgram* made = nullptr;
  if (const GLuint vs = ShaderFor(GL_VERTEX_SHADER, vertex.empty() ? FfpVertexSource(key) : vertex))
    if (const GLuint fs = ShaderFor(GL_FRAGMENT_SHADER, fragment)) made = Link(vs, fs, false);
  custom_.emplace(std::move(name), made);
  return made && made->program ? made : nullptr;
}

}  // namespace sw::d3d9
