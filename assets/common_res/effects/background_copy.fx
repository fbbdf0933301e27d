sweffect 1
# A copy of the picture shifted by "offset" (a whole 1.0 gives the mirrored copy).
param float2 Scale
param texture Mask
param texture Background
param float2 offset

technique Main
  pass P0
    AlphaBlendEnable true
    SrcBlend SrcAlpha
    DestBlend InvSrcAlpha
    CullMode None
    ZEnable false
    sampler Background address mirror filter linear
    sampler Mask address clamp filter linear
    fragment Blended
  endpass
endtechnique

technique MainFX
  pass P0
    AlphaBlendEnable false
    CullMode None
    ZEnable false
    sampler Background address mirror filter linear
    sampler Mask address clamp filter linear
    fragment Opaque
  endpass
endtechnique

code Blended
void main() {
  vec4 fx = texture(Background, v.vTex0 + offset);
  fragColor = vec4(fx.rgb, texture(Mask, v.vTex0).a);
}
endcode

code Opaque
void main() {
  vec4 fx = texture(Background, v.vTex0 + offset);
  vec4 bg = texture(Background, v.vTex0);
  fragColor = vec4(mix(bg.rgb, fx.rgb, texture(Mask, v.vTex0).a), 1.0);
}
endcode
