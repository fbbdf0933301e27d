sweffect 1
# The whole picture slides by "Direction".
param float2 Scale
param texture Mask
param texture Background
param float2 Direction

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
  vec4 fx = vec4(texture(Background, v.vTex0 + Direction).rgb, 1.0);
  fragColor = vec4(fx.rgb, fx.a * texture(Mask, v.vTex0).a);
}
endcode

code Opaque
void main() {
  vec4 fx = vec4(texture(Background, v.vTex0 + Direction).rgb, 1.0);
  vec4 bg = texture(Background, v.vTex0);
  fragColor = vec4(mix(bg.rgb, fx.rgb, fx.a * texture(Mask, v.vTex0).a), 1.0);
}
endcode
