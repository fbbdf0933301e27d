sweffect 1
# Glow of electric discharges: the bolt sprites are gathered into a glow map by their
# maximum, the map is laid over the picture (screen or normal blend), then the sprites
# are drawn on top.
param texture Texture1
param texture Texture2
param float4 BlendColor

technique Blend_Max
  pass P0
    AlphaBlendEnable true
    SrcBlend One
    DestBlend One
    BlendOp Max
    CullMode None
    ZEnable false
    sampler Texture1 address clamp filter linear
    fragment Sprite
  endpass
endtechnique

technique Blend_Screen
  pass P0
    AlphaBlendEnable false
    CullMode None
    ZEnable false
    sampler Texture1 address clamp filter linear
    sampler Texture2 address clamp filter linear
    fragment Screen
  endpass
endtechnique

technique Blend_Normal
  pass P0
    AlphaBlendEnable false
    CullMode None
    ZEnable false
    sampler Texture1 address clamp filter linear
    sampler Texture2 address clamp filter linear
    fragment Normal
  endpass
endtechnique

technique Common
  pass P0
    AlphaBlendEnable true
    SrcBlend SrcAlpha
    DestBlend InvSrcAlpha
    CullMode None
    ZEnable false
    sampler Texture1 address clamp filter linear
    fragment Sprite
  endpass
endtechnique

code Sprite
void main() { fragColor = texture(Texture1, v.vTex0) * v.vDiffuse; }
endcode

code Screen
void main() {
  vec3 scene = texture(Texture1, v.vTex0).rgb;
  vec3 glow = texture(Texture2, v.vTex0).rgb * BlendColor.rgb * BlendColor.a;
  fragColor = vec4(1.0 - (1.0 - scene) * (1.0 - glow), 1.0);
}
endcode

code Normal
void main() {
  vec3 scene = texture(Texture1, v.vTex0).rgb;
  vec4 glow = texture(Texture2, v.vTex0);
  fragColor = vec4(mix(scene, glow.rgb * BlendColor.rgb, clamp(glow.a * BlendColor.a, 0.0, 1.0)), 1.0);
}
endcode
