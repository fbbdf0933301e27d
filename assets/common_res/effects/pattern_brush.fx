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
// Where on the pattern a point of the picture falls. coord_transf scales the picture to
// pattern units and turns them; the turn must happen in square units, so the pattern's
// aspect ("scale") goes on before the transform and comes off after it.
vec2 PatternUV(vec2 q) {
  vec2 a = q * scale;
  return vec2(a.x * coord_transf.x + a.y * coord_transf.z, a.x * coord_transf.y + a.y * coord_transf.w) / scale;
}
void main() {
  vec4 fx = texture(Pattern, PatternUV(v.vTex0 + offset));
  fragColor = vec4(fx.rgb, fx.a * texture(Mask, v.vTex0).a);
}
endcode

code Opaque
vec2 PatternUV(vec2 q) {
  vec2 a = q * scale;
  return vec2(a.x * coord_transf.x + a.y * coord_transf.z, a.x * coord_transf.y + a.y * coord_transf.w) / scale;
}
void main() {
  vec4 fx = texture(Pattern, PatternUV(v.vTex0 + offset));
  vec4 bg = texture(Background, v.vTex0);
  fragColor = vec4(mix(bg.rgb, fx.rgb, fx.a * texture(Mask, v.vTex0).a), 1.0);
}
endcode
