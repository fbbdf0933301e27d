// Reader of our text effect format.
#include "platform/d3dx9/effect_format.h"

#include <cstring>
#include <string_view>

namespace sw::d3dx9 {
namespace {

// A word of the effect text paired with the value it stands for. The tables below are scanned in
// order by Lookup, and words must match exactly, case included.
struct Named {
  const char* name;
  DWORD value;
};

// Render-state value words are capitalised ("SrcAlpha", "LessEqual"), while the sampler words in
// kAddresses and kFilters are lower case. So "True" or "Clamp" is rejected with a bad-value or
// unknown-mode error.
constexpr Named kBools[] = {{"false", 0}, {"true", 1}};
constexpr Named kBlends[] = {{"Zero", D3DBLEND_ZERO},           {"One", D3DBLEND_ONE},
                             {"SrcColor", D3DBLEND_SRCCOLOR},   {"InvSrcColor", D3DBLEND_INVSRCCOLOR},
                             {"SrcAlpha", D3DBLEND_SRCALPHA},   {"InvSrcAlpha", D3DBLEND_INVSRCALPHA},
                             {"DestAlpha", D3DBLEND_DESTALPHA}, {"InvDestAlpha", D3DBLEND_INVDESTALPHA},
                             {"DestColor", D3DBLEND_DESTCOLOR}, {"InvDestColor", D3DBLEND_INVDESTCOLOR}};
constexpr Named kBlendOps[] = {{"Add", D3DBLENDOP_ADD}, {"Subtract", D3DBLENDOP_SUBTRACT},
                               {"RevSubtract", D3DBLENDOP_REVSUBTRACT}, {"Min", D3DBLENDOP_MIN},
                               {"Max", D3DBLENDOP_MAX}};
constexpr Named kCulls[] = {{"None", D3DCULL_NONE}, {"CW", D3DCULL_CW}, {"CCW", D3DCULL_CCW}};
constexpr Named kCompares[] = {{"Never", D3DCMP_NEVER},         {"Less", D3DCMP_LESS},
                               {"Equal", D3DCMP_EQUAL},         {"LessEqual", D3DCMP_LESSEQUAL},
                               {"Greater", D3DCMP_GREATER},     {"NotEqual", D3DCMP_NOTEQUAL},
                               {"GreaterEqual", D3DCMP_GREATEREQUAL}, {"Always", D3DCMP_ALWAYS}};
constexpr Named kAddresses[] = {{"wrap", D3DTADDRESS_WRAP}, {"mirror", D3DTADDRESS_MIRROR},
                                {"clamp", D3DTADDRESS_CLAMP}};
constexpr Named kFilters[] = {{"none", D3DTEXF_NONE}, {"point", D3DTEXF_POINT}, {"linear", D3DTEXF_LINEAR}};

// Picks the table PassLine uses to read a state's value. Byte is not a table: it is a decimal
// number from 0 to 255 read in place.
enum class ValueKind { Bool, Blend, BlendOp, Cull, Compare, Byte };

struct StateName {
  const char* name;
  D3DRENDERSTATETYPE state;
  ValueKind kind;
};

// These are the only render states a pass may set. A first word inside a pass that is not
// "sampler", "vertex", "fragment" or one of these names fails as an unknown pass statement.
constexpr StateName kStates[] = {
    {"ZEnable", D3DRS_ZENABLE, ValueKind::Bool},
    {"ZWriteEnable", D3DRS_ZWRITEENABLE, ValueKind::Bool},
    {"ZFunc", D3DRS_ZFUNC, ValueKind::Compare},
    {"AlphaBlendEnable", D3DRS_ALPHABLENDENABLE, ValueKind::Bool},
    {"SrcBlend", D3DRS_SRCBLEND, ValueKind::Blend},
    {"DestBlend", D3DRS_DESTBLEND, ValueKind::Blend},
    {"BlendOp", D3DRS_BLENDOP, ValueKind::BlendOp},
    {"CullMode", D3DRS_CULLMODE, ValueKind::Cull},
    {"AlphaTestEnable", D3DRS_ALPHATESTENABLE, ValueKind::Bool},
    {"AlphaFunc", D3DRS_ALPHAFUNC, ValueKind::Compare},
    {"AlphaRef", D3DRS_ALPHAREF, ValueKind::Byte},
};

struct TypeName {
  const char* name;
  EffectType type;
};
// Parameter type words accepted after "param". Texture is the only type that gets a sampler slot
// and cannot be an array.
constexpr TypeName kTypes[] = {{"float", EffectType::Float},       {"float2", EffectType::Float2},
                               {"float3", EffectType::Float3},     {"float4", EffectType::Float4},
                               {"float4x4", EffectType::Float4x4}, {"texture", EffectType::Texture}};

// Sets *value only on a match and leaves it untouched otherwise. Callers pass a zeroed DWORD and
// check the returned bool.
template <size_t N>
bool Lookup(const Named (&table)[N], std::string_view word, DWORD* value) {
  for (const Named& n : table)
    if (word == n.name) {
      *value = n.value;
      return true;
    }
  return false;
}

// Accepts 1 to kEffectMaxName ASCII characters: a letter or underscore first, then letters, digits
// or underscores. For example "_tex2" passes, while "2tex", "a-b" and "gl_Pos" fail.
bool IsIdentifier(std::string_view s) {
  if (s.empty() || s.size() > kEffectMaxName) return false;
  auto alpha = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; };
  if (!alpha(s[0])) return false;
  for (char c : s)
    if (!alpha(c) && !(c >= '0' && c <= '9')) return false;
  // Names become GLSL identifiers; the gl_ prefix is reserved there.
  return s.substr(0, 3) != "gl_";
}

// Splits on spaces and tabs only, so a run of them separates just once and no empty word is
// produced: "  pass\t P1 " gives {"pass", "P1"}. Any other character, '#' included, stays inside a
// word.
std::vector<std::string_view> Words(std::string_view line) {
  std::vector<std::string_view> words;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    size_t j = i;
    while (j < line.size() && line[j] != ' ' && line[j] != '\t') ++j;
    if (j > i) words.push_back(line.substr(i, j - i));
    i = j;
  }
  return words;
}

// Reads the text in one forward pass, filling *out as it goes. pos_ is the offset of the next
// unread line. line_ is the 1-based number of the last line read. textures_ counts texture
// parameters so far and is also the next free sampler slot.
class Reader {
 public:
  Reader(std::string_view text, EffectDesc* out, std::string* error)
      : text_(text), out_(out), error_(error) {}

  bool Run();

 private:
  // Always returns false, so every check can end with "return Fail(...)". The message names line_,
  // which callers move back before reporting an error that belongs to an earlier line.
  bool Fail(const std::string& message) {
    if (error_) *error_ = "line " + std::to_string(line_) + ": " + message;
    return false;
  }
  // A final line without a newline is still returned. Text ending in '\n' yields no extra empty
  // line, because pos_ then equals the size. A trailing '\r' is dropped, so CRLF text reads the
  // same as LF text.
  bool NextLine(std::string_view* line) {
    if (pos_ >= text_.size()) return false;
    size_t end = text_.find('\n', pos_);
    if (end == std::string_view::npos) end = text_.size();
    *line = text_.substr(pos_, end - pos_);
    if (!line->empty() && line->back() == '\r') line->remove_suffix(1);
    pos_ = end + 1;
    ++line_;
    return true;
  }
  bool Parameter(const std::vector<std::string_view>& w);
  bool PassLine(const std::vector<std::string_view>& w, EffectPassDesc& pass,
                std::vector<std::pair<int, std::string>>& refs);
  bool Sampler(const std::vector<std::string_view>& w, EffectPassDesc& pass);
  bool Code(const std::vector<std::string_view>& w);
  // Returns a pointer into out_->parameters, which a later push_back can move. Callers use it
  // before any parameter is added.
  const EffectParameterDesc* FindParameter(std::string_view name) const {
    for (const auto& p : out_->parameters)
      if (p.name == name) return &p;
    return nullptr;
  }

  std::string_view text_;
  EffectDesc* out_;
  std::string* error_;
  size_t pos_ = 0;
  int line_ = 0;
  size_t textures_ = 0;
};

// Parameters must come before every technique. Each pass sizes its samplers to textures_ when it
// opens, so a texture declared later would have a slot beyond earlier passes' samplers.
bool Reader::Parameter(const std::vector<std::string_view>& w) {
  if (w.size() != 3) return Fail("expected: param <type> <name> or <name>[<count>]");
  if (!out_->techniques.empty()) return Fail("parameters come before the techniques");
  if (out_->parameters.size() >= kEffectMaxParameters) return Fail("too many parameters");
  EffectParameterDesc p;
  bool typed = false;
  for (const TypeName& t : kTypes)
    if (w[1] == t.name) {
      p.type = t.type;
      typed = true;
    }
  if (!typed) return Fail("unknown parameter type '" + std::string(w[1]) + "'");
  std::string_view name = w[2];
  const size_t open = name.find('[');
  if (open != std::string_view::npos) {
    // Needs at least one character between the brackets: "m[4]" has open 1 and size 4 and passes,
    // while "m[]" has open 1 and size 3 and fails.
    if (name.back() != ']' || open + 2 >= name.size()) return Fail("bad element count");
    std::string_view digits = name.substr(open + 1, name.size() - open - 2);
    uint32_t n = 0;
    for (char c : digits) {
      // Stopping as soon as n exceeds the maximum keeps n from overflowing on a long digit string
      // such as "a[99999999999]".
      if (c < '0' || c > '9' || n > kEffectMaxElements) return Fail("bad element count");
      n = n * 10 + static_cast<uint32_t>(c - '0');
    }
    if (n < 1 || n > kEffectMaxElements) return Fail("element count out of range 1-256");
    // Checked after the count, so "texture t[0]" reports the range error rather than this one.
    if (p.type == EffectType::Texture) return Fail("texture parameters cannot be arrays");
    p.elements = n;
    p.isArray = true;
    name = name.substr(0, open);
  }
  // The name is checked after the brackets are removed, so "w[4]" declares "w". A second "w" fails
  // as declared twice whether or not either one is an array.
  if (!IsIdentifier(name)) return Fail("bad parameter name '" + std::string(name) + "'");
  if (FindParameter(name)) return Fail("parameter '" + std::string(name) + "' declared twice");
  p.name = std::string(name);
  if (p.type == EffectType::Texture) {
    if (textures_ >= kEffectMaxTextures) return Fail("too many texture parameters (at most 7)");
    // Texture slots are handed out in declaration order, 0, 1, 2 and so on, and index every pass's
    // samplers vector.
    p.textureSlot = static_cast<int>(textures_++);
  }
  out_->parameters.push_back(std::move(p));
  return true;
}

// The words after the parameter name are key/value pairs, so there are at least four words and an
// even count. For example "sampler tex address clamp filter linear" has six. A later pair
// overrides an earlier one for the same field.
bool Reader::Sampler(const std::vector<std::string_view>& w, EffectPassDesc& pass) {
  if (w.size() < 4 || w.size() % 2 != 0)
    return Fail("expected: sampler <texture parameter> <key> <value> ...");
  const EffectParameterDesc* p = FindParameter(w[1]);
  if (!p || p->type != EffectType::Texture)
    return Fail("'" + std::string(w[1]) + "' is not a texture parameter");
  // The index is in range because pass.samplers was resized to textures_ when the pass opened, and
  // no texture can be declared after that.
  EffectSamplerDesc& s = pass.samplers[static_cast<size_t>(p->textureSlot)];
  for (size_t i = 2; i + 1 < w.size(); i += 2) {
    const std::string_view key = w[i], word = w[i + 1];
    DWORD v = 0;
    // "address" sets both U and V, while "addressu" and "addressv" set only their own axis.
    if (key == "address" || key == "addressu" || key == "addressv") {
      if (!Lookup(kAddresses, word, &v)) return Fail("unknown address mode '" + std::string(word) + "'");
      if (key != "addressv") s.addressU = v;
      if (key != "addressu") s.addressV = v;
    } else if (key == "filter" || key == "minfilter" || key == "magfilter" || key == "mipfilter") {
      if (!Lookup(kFilters, word, &v)) return Fail("unknown filter '" + std::string(word) + "'");
      // "none" is refused for min and mag filtering. "filter" sets min and mag together but leaves
      // mipFilter as it was.
      if (v == D3DTEXF_NONE && key != "mipfilter") return Fail("only mipfilter may be none");
      if (key == "filter" || key == "minfilter") s.minFilter = v;
      if (key == "filter" || key == "magfilter") s.magFilter = v;
      if (key == "mipfilter") s.mipFilter = v;
    } else {
      return Fail("unknown sampler key '" + std::string(key) + "'");
    }
  }
  return true;
}

bool Reader::PassLine(const std::vector<std::string_view>& w, EffectPassDesc& pass,
                      std::vector<std::pair<int, std::string>>& refs) {
  // A pass line is a sampler setting, a stage's code name, or one of the render states in kStates.
  if (w[0] == "sampler") return Sampler(w, pass);
  if (w[0] == "vertex" || w[0] == "fragment") {
    if (w.size() != 2 || !IsIdentifier(w[1])) return Fail("expected: " + std::string(w[0]) + " <code name>");
    int& slot = w[0] == "vertex" ? pass.vertexCode : pass.fragmentCode;
    if (slot != -1) return Fail(std::string(w[0]) + " stage given twice");
    // The slot holds an index into refs, not into out_->code, because a code block may be defined
    // after the technique that uses it. Run's resolve step replaces it with the code index.
    slot = static_cast<int>(refs.size());  // resolved once every code block is known
    refs.emplace_back(line_, std::string(w[1]));
    return true;
  }
  for (const StateName& s : kStates) {
    if (w[0] != s.name) continue;
    if (w.size() != 2) return Fail("expected: " + std::string(s.name) + " <value>");
    DWORD v = 0;
    bool ok = false;
    switch (s.kind) {
      case ValueKind::Bool: ok = Lookup(kBools, w[1], &v); break;
      case ValueKind::Blend: ok = Lookup(kBlends, w[1], &v); break;
      case ValueKind::BlendOp: ok = Lookup(kBlendOps, w[1], &v); break;
      case ValueKind::Cull: ok = Lookup(kCulls, w[1], &v); break;
      case ValueKind::Compare: ok = Lookup(kCompares, w[1], &v); break;
      case ValueKind::Byte:
        // One to three digits, so "0255" fails on length and "256" fails the range check below. A
        // non-digit clears ok, though the loop goes on to the end of the word.
        ok = !w[1].empty() && w[1].size() <= 3;
        for (char c : w[1]) {
          if (c < '0' || c > '9') ok = false;
          else v = v * 10 + static_cast<DWORD>(c - '0');
        }
        ok = ok && v <= 255;
        break;
    }
    if (!ok) return Fail("bad value '" + std::string(w[1]) + "' for " + s.name);
    // States are kept in file order. Repeating a state is allowed and appends a second entry, but
    // each one counts toward kEffectMaxStates.
    if (pass.renderStates.size() >= kEffectMaxStates) return Fail("too many states in a pass");
    pass.renderStates.emplace_back(s.state, v);
    return true;
  }
  return Fail("unknown pass statement '" + std::string(w[0]) + "'");
}

// Body lines are copied verbatim up to a line whose only word is "endcode". Blank lines and '#'
// lines inside the block are kept as code, not skipped. firstLine is the number of the first body
// line.
bool Reader::Code(const std::vector<std::string_view>& w) {
  if (w.size() != 2 || !IsIdentifier(w[1])) return Fail("expected: code <name>");
  if (out_->code.size() >= kEffectMaxCode) return Fail("too many code blocks");
  for (const auto& c : out_->code)
    if (c.name == w[1]) return Fail("code '" + std::string(w[1]) + "' defined twice");
  EffectCodeDesc code;
  code.name = std::string(w[1]);
  code.firstLine = line_ + 1;
  const int start = line_;
  std::string_view line;
  while (NextLine(&line)) {
    const auto words = Words(line);
    if (words.size() == 1 && words[0] == "endcode") {
      out_->code.push_back(std::move(code));
      return true;
    }
    // The limit counts the newline appended after each line. A block is rejected when the stored
    // text plus this line and its '\n' would exceed kEffectMaxCodeBytes.
    if (code.text.size() + line.size() + 1 > kEffectMaxCodeBytes) return Fail("code block too long");
    code.text.append(line);
    code.text.push_back('\n');
  }
  // The whole rest of the text has been consumed, so the error is moved back to the "code" line
  // that opened the block.
  line_ = start;
  return Fail("code '" + code.name + "' has no endcode");
}

bool Reader::Run() {
  std::string_view line;
  // The first line must be exactly the two words "sweffect" and "1", though extra spaces or tabs
  // around them are accepted. A '#' comment is not allowed before it.
  if (!NextLine(&line) || Words(line) != std::vector<std::string_view>{"sweffect", "1"})
    return Fail("not an effect of ours (first line must be 'sweffect 1')");
  EffectTechniqueDesc* technique = nullptr;
  EffectPassDesc* pass = nullptr;
  // Code names used by passes: (line, name), resolved at the end.
  std::vector<std::pair<int, std::string>> refs;
  while (NextLine(&line)) {
    const auto w = Words(line);
    // A line is skipped as a comment when its first word starts with '#', in any state except
    // inside a code block. Words never yields an empty word, so w[0][0] exists.
    if (w.empty() || w[0][0] == '#') continue;
    // A small state machine: inside a pass, inside a technique, or at top level. Passes exist only
    // inside techniques, and "param" and "code" are accepted only at top level.
    if (pass) {
      if (w[0] == "endpass") {
        if (w.size() != 1) return Fail("endpass takes nothing");
        // A vertex stage is optional but a fragment stage is required. Before resolution the field
        // still holds the unset value, and any negative value counts as missing.
        if (pass->fragmentCode < 0) return Fail("pass '" + pass->name + "' has no fragment stage");
        pass = nullptr;
      } else if (!PassLine(w, *pass, refs)) {
        return false;
      }
    } else if (technique) {
      if (w[0] == "endtechnique") {
        if (w.size() != 1) return Fail("endtechnique takes nothing");
        if (technique->passes.empty()) return Fail("technique '" + technique->name + "' has no pass");
        technique = nullptr;
      } else if (w[0] == "pass") {
        if (w.size() != 2 || !IsIdentifier(w[1])) return Fail("expected: pass <name>");
        if (technique->passes.size() >= kEffectMaxPasses) return Fail("too many passes");
        technique->passes.emplace_back();
        // This pointer into technique->passes is not kept across a reallocation, because the next
        // pass is only added after endpass clears it. The technique pointer relies on the same
        // rule for out_->techniques.
        pass = &technique->passes.back();
        pass->name = std::string(w[1]);
        // One sampler per texture parameter, indexed by textureSlot.
        pass->samplers.resize(textures_);
      } else {
        return Fail("expected pass or endtechnique, not '" + std::string(w[0]) + "'");
      }
    } else if (w[0] == "param") {
      if (!Parameter(w)) return false;
    } else if (w[0] == "technique") {
      if (w.size() != 2 || !IsIdentifier(w[1])) return Fail("expected: technique <name>");
      if (out_->techniques.size() >= kEffectMaxTechniques) return Fail("too many techniques");
      for (const auto& t : out_->techniques)
        if (t.name == w[1]) return Fail("technique '" + std::string(w[1]) + "' defined twice");
      out_->techniques.emplace_back();
      technique = &out_->techniques.back();
      technique->name = std::string(w[1]);
    } else if (w[0] == "code") {
      if (!Code(w)) return false;
    } else {
      return Fail("unknown statement '" + std::string(w[0]) + "'");
    }
  }
  // Text that ends inside a pass or technique fails here, with line_ at the last line read.
  if (pass || technique) return Fail("unexpected end of the effect (missing endpass or endtechnique)");
  if (out_->techniques.empty()) return Fail("the effect has no technique");
  // Resolve the code names of the stages.
  auto resolve = [&](int& slot) {
    if (slot < 0) return true;
    const auto& [refLine, name] = refs[static_cast<size_t>(slot)];
    for (size_t i = 0; i < out_->code.size(); ++i)
      if (out_->code[i].name == name) {
        slot = static_cast<int>(i);
        return true;
      }
    line_ = refLine;
    return Fail("no code named '" + name + "'");
  };
  // Passes are resolved in file order, vertex before fragment, so the first unknown code name in
  // the text is the one reported.
  for (auto& t : out_->techniques)
    for (auto& p : t.passes)
      if (!resolve(p.vertexCode) || !resolve(p.fragmentCode)) return false;
  return true;
}

}  // namespace

// Floats per element of a parameter: 16 for a 4x4 matrix and 0 for a texture. The final return
// covers values outside the enum.
uint32_t EffectTypeFloats(EffectType type) {
  switch (type) {
    case EffectType::Float: return 1;
    case EffectType::Float2: return 2;
    case EffectType::Float3: return 3;
    case EffectType::Float4: return 4;
    case EffectType::Float4x4: return 16;
    case EffectType::Texture: return 0;
  }
  return 0;
}

// The GLSL spelling of each type, with a texture parameter becoming a sampler2D.
const char* EffectGlslType(EffectType type) {
  switch (type) {
    case EffectType::Float: return "float";
    case EffectType::Float2: return "vec2";
    case EffectType::Float3: return "vec3";
    case EffectType::Float4: return "vec4";
    case EffectType::Float4x4: return "mat4";
    case EffectType::Texture: return "sampler2D";
  }
  return "float";
}

// Only prefixes are compared. The four-byte binary header is tested first, then kEffectSignature.
// Input classified as Ours can still be rejected by ParseEffect, whose first line must be exactly
// "sweffect 1".
EffectInputKind ClassifyEffectInput(const void* data, size_t size) {
  if (!data || size == 0) return EffectInputKind::Other;
  const auto* b = static_cast<const unsigned char*>(data);
  if (size >= 4 && b[0] == 0x01 && b[1] == 0x09 && b[2] == 0xFF && b[3] == 0xFE)
    return EffectInputKind::CompiledBinary;
  const size_t n = std::strlen(kEffectSignature);
  if (size >= n && std::memcmp(b, kEffectSignature, n) == 0) return EffectInputKind::Ours;
  return EffectInputKind::Other;
}

// *out is cleared first. On a parse failure it holds whatever was read before the error, and error
// may be null.
bool ParseEffect(const void* data, size_t size, EffectDesc* out, std::string* error) {
  *out = EffectDesc{};
  if (!data || size == 0) {
    if (error) *error = "empty effect";
    return false;
  }
  if (size > kEffectMaxBytes) {
    if (error) *error = "effect larger than 1 MiB";
    return false;
  }
  std::string_view text(static_cast<const char*>(data), size);
  // Resources are often stored with a terminating zero; anything after it is ignored.
  const size_t zero = text.find('\0');
  if (zero != std::string_view::npos) {
    if (text.find_first_not_of('\0', zero) != std::string_view::npos) {
      if (error) *error = "zero byte inside the effect text";
      return false;
    }
    text = text.substr(0, zero);
  }
  // Reader keeps views into data, so data must stay valid until Run returns. The finished
  // EffectDesc holds copied strings only.
  Reader reader(text, out, error);
  return reader.Run();
}

}  // namespace sw::d3dx9
