// The effect reader: what a valid effect gives, and a clear message with the line for
// each kind of bad text.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "platform/d3dx9/effect_format.h"

namespace sw::d3dx9 {
namespace {

using ::testing::HasSubstr;

// The header line that opens every accepted text.
constexpr const char* kHead = "sweffect 1\n";
constexpr const char* kPass = "technique T\npass P\nfragment F\nendpass\nendtechnique\ncode F\nvoid main() {}\nendcode\n";

// The size is passed explicitly, so trailing or embedded zero bytes reach ParseEffect; the
// stored-resource text and the "zero byte" case rely on this.
bool Parse(const std::string& text, EffectDesc* desc, std::string* error) {
  return ParseEffect(text.data(), text.size(), desc, error);
}

// The text uses CRLF line endings, a "#" comment line outside code, and indentation, and all of
// them must be accepted.
TEST(EffectFormat, ReadsParametersTechniquesStatesSamplersAndCode) {
  const std::string text =
      "sweffect 1\r\n"
      "# comment\r\n"
      "param float4x4 M\r\n"
      "param texture A\r\n"
      "param float W[3]\r\n"
      "param texture B\r\n"
      "technique First\r\n"
      "  pass One\r\n"
      "    BlendOp Max\r\n"
      "    AlphaRef 200\r\n"
      "    sampler B addressu mirror addressv clamp filter linear mipfilter point\r\n"
      "    vertex V\r\n"
      "    fragment F\r\n"
      "  endpass\r\n"
      "  pass Two\r\n"
      "    fragment F\r\n"
      "  endpass\r\n"
      "endtechnique\r\n"
      "code F\r\n"
      "  #define X 1\r\n"
      "void main() {}\r\n"
      "endcode\r\n"
      "code V\r\n"
      "endcode\r\n";
  // Stored resources may end in zero bytes.
  const std::string stored = text + std::string(3, '\0');
  EffectDesc d;
  std::string error;
  // The three trailing zero bytes must not make the parse fail.
  ASSERT_TRUE(Parse(stored, &d, &error)) << error;
  ASSERT_EQ(d.parameters.size(), 4u);
  EXPECT_EQ(d.parameters[0].type, EffectType::Float4x4);
  EXPECT_EQ(d.parameters[2].elements, 3u);
  EXPECT_TRUE(d.parameters[2].isArray);
  // Texture slots are counted among texture parameters only: A gets slot 0, and B gets slot 1
  // although it is the fourth parameter.
  EXPECT_EQ(d.parameters[1].textureSlot, 0);
  EXPECT_EQ(d.parameters[3].textureSlot, 1);
  ASSERT_EQ(d.techniques.size(), 1u);
  ASSERT_EQ(d.techniques[0].passes.size(), 2u);
  const EffectPassDesc& one = d.techniques[0].passes[0];
  // Pass states are kept in the order written: BlendOp Max, then AlphaRef 200.
  ASSERT_EQ(one.renderStates.size(), 2u);
  EXPECT_EQ(one.renderStates[0].first, D3DRS_BLENDOP);
  EXPECT_EQ(one.renderStates[0].second, static_cast<DWORD>(D3DBLENDOP_MAX));
  EXPECT_EQ(one.renderStates[1].second, 200u);
  // There is one sampler entry per texture parameter, in slot order. A is never named in the pass,
  // yet it still gets entry 0 with default wrap addressing and point filtering.
  ASSERT_EQ(one.samplers.size(), 2u);
  EXPECT_EQ(one.samplers[0].addressU, static_cast<DWORD>(D3DTADDRESS_WRAP));  // untouched: defaults
  EXPECT_EQ(one.samplers[0].minFilter, static_cast<DWORD>(D3DTEXF_POINT));
  EXPECT_EQ(one.samplers[1].addressU, static_cast<DWORD>(D3DTADDRESS_MIRROR));
  EXPECT_EQ(one.samplers[1].addressV, static_cast<DWORD>(D3DTADDRESS_CLAMP));
  EXPECT_EQ(one.samplers[1].magFilter, static_cast<DWORD>(D3DTEXF_LINEAR));
  EXPECT_EQ(one.samplers[1].mipFilter, static_cast<DWORD>(D3DTEXF_POINT));
  // Passes refer to code blocks by index into d.code, and a pass without a vertex statement holds
  // -1.
  EXPECT_EQ(d.code[static_cast<size_t>(one.fragmentCode)].name, "F");
  EXPECT_EQ(d.code[static_cast<size_t>(one.vertexCode)].name, "V");
  EXPECT_EQ(d.techniques[0].passes[1].vertexCode, -1);
  EXPECT_EQ(d.code[0].text, "  #define X 1\nvoid main() {}\n");
  EXPECT_EQ(d.code[0].firstLine, 20);
}

// Each bad text must fail with a message containing the given words. Some messages are checked
// without a line number.
TEST(EffectFormat, BadTextNamesTheLineAndTheFault) {
  struct Case {
    std::string text;
    const char* message;
  } cases[] = {
      {"sweffect 2\n", "line 1: not an effect of ours"},
      {std::string(kHead) + "param float5 x\n" + kPass, "line 2: unknown parameter type 'float5'"},
      {std::string(kHead) + "param float x[0]\n" + kPass, "line 2: element count out of range"},
      {std::string(kHead) + "param float x[257]\n" + kPass, "line 2: element count out of range"},
      {std::string(kHead) + "param float x[99999999999999999999]\n" + kPass, "line 2: bad element count"},
      {std::string(kHead) + "param texture t[2]\n" + kPass, "cannot be arrays"},
      {std::string(kHead) + "param float gl_x\n" + kPass, "line 2: bad parameter name"},
      {std::string(kHead) + "param float x\nparam float4 x\n" + kPass, "line 3: parameter 'x' declared twice"},
      {std::string(kHead) + kPass + "param float late\n", "line 10: parameters come before the techniques"},
      {std::string(kHead) + "technique T\npass P\nZEnable maybe\n", "line 4: bad value 'maybe' for ZEnable"},
      {std::string(kHead) + "technique T\npass P\nAlphaRef 256\n", "line 4: bad value '256' for AlphaRef"},
      {std::string(kHead) + "technique T\npass P\nStencilEnable true\n", "line 4: unknown pass statement"},
      {std::string(kHead) + "param texture t\ntechnique T\npass P\nsampler t address border\n", "line 5: unknown address mode"},
      {std::string(kHead) + "param texture t\ntechnique T\npass P\nsampler t filter none\n", "line 5: only mipfilter may be none"},
      {std::string(kHead) + "param texture t\ntechnique T\npass P\nsampler t address\n", "line 5: expected: sampler"},
      {std::string(kHead) + "technique T\npass P\nendpass\nendtechnique\n", "line 4: pass 'P' has no fragment stage"},
      {std::string(kHead) + "technique T\nendtechnique\n", "line 3: technique 'T' has no pass"},
      {std::string(kHead) + "technique T\npass P\nfragment F\nfragment F\n", "line 5: fragment stage given twice"},
      {std::string(kHead) + "technique T\npass P\nfragment Missing\nendpass\nendtechnique\n", "line 4: no code named 'Missing'"},
      {std::string(kHead) + "technique T\npass P\nfragment F\nendpass\n", "missing endpass or endtechnique"},
      {std::string(kHead) + kPass + "code F\nendcode\n", "code 'F' defined twice"},
      {std::string(kHead) + "code F\nvoid main() {}\n", "line 2: code 'F' has no endcode"},
      {std::string(kHead) + kPass + kPass, "technique 'T' defined twice"},
      {std::string(kHead) + "pass P\n", "line 2: unknown statement 'pass'"},
      {std::string(kHead) + "code C\nendcode\n", "no technique"},
      {std::string(kHead) + std::string("\0x", 2) + kPass, "zero byte"},
  };
  for (const Case& c : cases) {
    EffectDesc d;
    std::string error;
    EXPECT_FALSE(Parse(c.text, &d, &error)) << c.text;
    EXPECT_THAT(error, HasSubstr(c.message)) << c.text;
  }
}

TEST(EffectFormat, LimitsAreEnforced) {
  std::string params;
  for (int i = 0; i < 8; ++i) params += "param texture t" + std::to_string(i) + "\n";
  std::string error;
  EffectDesc d;
  EXPECT_FALSE(Parse(kHead + params + kPass, &d, &error));
  EXPECT_THAT(error, HasSubstr("line 9: too many texture parameters"));

  std::string passes = "technique T\n";
  // Seventeen passes in one technique are refused.
  for (int i = 0; i < 17; ++i) passes += "pass P\nfragment F\nendpass\n";
  EXPECT_FALSE(Parse(kHead + passes + "endtechnique\ncode F\nendcode\n", &d, &error));
  EXPECT_THAT(error, HasSubstr("too many passes"));

  // A 70000-character code block is refused even though the rest of the effect is valid.
  const std::string longCode = kHead + std::string(kPass) + "code G\n" + std::string(70000, 'x') + "\nendcode\n";
  EXPECT_FALSE(Parse(longCode, &d, &error));
  EXPECT_THAT(error, HasSubstr("code block too long"));

  // The header plus kEffectMaxBytes more bytes is over the size limit, and the message names the
  // limit in MiB.
  const std::string huge = kHead + std::string(kEffectMaxBytes, '#');
  EXPECT_FALSE(Parse(huge, &d, &error));
  EXPECT_THAT(error, HasSubstr("larger than 1 MiB"));
  // A null pointer with size 0 fails as well.
  EXPECT_FALSE(ParseEffect(nullptr, 0, &d, &error));
}

// The same bytes are classified as compiled at full length but not when cut to three. "sweffect 1"
// given as ten bytes, without its newline, still counts as ours.
TEST(EffectFormat, InputKinds) {
  const unsigned char compiled[] = {0x01, 0x09, 0xFF, 0xFE, 0, 0};
  EXPECT_EQ(ClassifyEffectInput(compiled, sizeof compiled), EffectInputKind::CompiledBinary);
  EXPECT_EQ(ClassifyEffectInput(kHead, 10), EffectInputKind::Ours);
  EXPECT_EQ(ClassifyEffectInput("technique T { pass P {} }", 25), EffectInputKind::Other);
  EXPECT_EQ(ClassifyEffectInput(compiled, 3), EffectInputKind::Other);
  EXPECT_EQ(ClassifyEffectInput(nullptr, 4), EffectInputKind::Other);
}

}  // namespace
}  // namespace sw::d3dx9
