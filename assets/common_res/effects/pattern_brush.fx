sweffect 1
# A pattern tiled over the picture, laid on by its alpha.
param float2 Scale
param texture Mask
param texture Background
param texture Pattern
param float2 scale
param float2 offset
param float4 coord_transf

technique Main
  pass P0
    AlphaBlendEnable true
    SrcBlend SrcAlpha
    DestBlend InvSrcAlpha
    CullMode None
    ZEnable false
    sampler Background address clamp filter linear
    sampler Pattern address wrap filter linear
    sampler Mask address clamp filter linear
    fragment Blended
  endpass
endtechnique

technique MainFX
  pass P0
    AlphaBlendEnable false
    CullMode None
    ZEnable false
    sampler Background address clamp filter linear
    sampler Pattern address wrap filter linear
    sampler Mask address clamp filter linear
    fragment Opaque
  endpass
endtechnique

code Blended
void main() {
  vec2 q = v.vTex0 + offset;
  vec2 puv = vec2(q.x * coord_transf.x + q.y * coord_transf.z, q.x * coord_transf.y + q.y * coord_transf.w);
  vec4 fx = texture(Pattern, puv);
  fragColor = vec4(fx.rgb, fx.a * texture(Mask, v.vTex0).a);
}
endcode

code Opaque
void main() {
  vec2 q = v.vTex0 + offset;
  vec2 puv = vec2(q.x * coord_transf.x + q.y * coord_transf.z, q.x * coord_transf.y + q.y * coord_transf.w);
  vec4 fx = texture(Pattern, puv);
  vec4 bg = texture(Background, v.vTex0);
  fragColor = vec4(mix(bg.rgb, fx.rgb, fx.a * texture(Mask, v.vTex0).a), 1.0);
}
endcode
