// What the effect system uses: a custom fragment stage behind the fixed-function vertex
// stage, its own textures, and saving and restoring all device state.
#include "tests/platform/d3d9/d3d9_fixture.h"

namespace sw::d3d9::testing {
namespace {

using ::testing::Each;

class EffectHookTest : public DeviceTest {};

TEST_F(EffectHookTest, CustomFragmentStageRunsWithTheFixedFunctionVertexStage) {
  static DWORD colour = 0xFF4080C0;
  IDirect3DTexture9* tex = MakeArgb(1, 1, [](UINT, UINT) { return colour; });
  EffectProgram fx;
  fx.id = 42;
  fx.fragmentSource = std::string("#version 330 core\nin Varyings {\n") + FfpVaryingMembers() +
                      "} v;\nuniform sampler2D uPicture;\nuniform float uGain;\n"
                      "out vec4 fragColor;\n"
                      "void main() { fragColor = vec4(texture(uPicture, v.vTex0).rgb * uGain, 1.0); }\n";
  int applied = 0;
  fx.apply = [&](GLuint program) {
    ++applied;
    glActiveTexture(GL_TEXTURE0 + kEffectTextureUnit);
    glBindTexture(GL_TEXTURE_2D, GlDevice::GlTextureOf(tex));
    glBindSampler(kEffectTextureUnit, 0);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glUniform1i(glGetUniformLocation(program, "uPicture"), static_cast<GLint>(kEffectTextureUnit));
    glUniform1f(glGetUniformLocation(program, "uGain"), 0.5f);
  };
  dev_->SetRenderState(D3DRS_LIGHTING, FALSE);
  dev_->SetRenderState(D3DRS_ZENABLE, FALSE);
  const SavedDeviceState saved = gl_->SaveState();
  dev_->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  dev_->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP);
  gl_->SetEffectProgram(&fx);
  // No stage texture is bound: the effect's fragment stage decides, not the null rule.
  DrawQuad(0, 0, kW, kH);
  gl_->SetEffectProgram(nullptr);
  gl_->RestoreState(saved);
  EXPECT_EQ(applied, 1);
  EXPECT_THAT(Read(), Each(ColorNear(0xFF204060u, 1)));
  DWORD v = 0;
  dev_->GetRenderState(D3DRS_CULLMODE, &v);
  EXPECT_EQ(v, static_cast<DWORD>(D3DCULL_CCW));
  dev_->GetSamplerState(0, D3DSAMP_ADDRESSU, &v);
  EXPECT_EQ(v, static_cast<DWORD>(D3DTADDRESS_WRAP));
  // Fixed function again: the same stage-0 texture rule as before the effect.
  dev_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
  DrawQuad(0, 0, kW, kH);
  EXPECT_THAT(Read(), Each(0xFF000000u));
  tex->Release();
}

}  // namespace
}  // namespace sw::d3d9::testing
