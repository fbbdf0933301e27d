sweffect 1
# Heat shimmer: the finished picture displaced by a scrolling signed bump picture.
param texture SceneTex
param texture Bumpmap
param float stenght
param float2 Offset
param float2 bump_scale

technique BumpmapDistortLow2
  pass P0
    AlphaBlendEnable false
    CullMode None
    ZEnable false
    sampler SceneTex address clamp filter linear
    sampler Bumpmap address wrap filter linear
    fragment Distort
  endpass
endtechnique

code Distort
void main() {
  vec2 d = texture(Bumpmap, v.vTex0 * bump_scale + Offset).rg * 2.0 - 1.0;
  fragColor = vec4(texture(SceneTex, v.vTex0 + d * stenght).rgb, 1.0);
}
endcode
