sweffect 1
# The whole picture wobbles as seen through water; opaque in both techniques.
param float2 Scale
param texture Mask
param texture Background
param float2 frequency
param float amplitude
param float time

technique Main
  pass P0
    AlphaBlendEnable false
    CullMode None
    ZEnable false
    sampler Background address mirror filter linear
    sampler Mask address clamp filter linear
    fragment Wobble
  endpass
endtechnique

technique MainFX
  pass P0
    AlphaBlendEnable false
    CullMode None
    ZEnable false
    sampler Background address mirror filter linear
    sampler Mask address clamp filter linear
    fragment Wobble
  endpass
endtechnique

code Wobble
void main() {
  vec2 uv = v.vTex0;
  uv += amplitude * vec2(sin(uv.y * frequency.y + time), sin(uv.x * frequency.x + time));
  vec3 bg = texture(Background, v.vTex0).rgb;
  vec3 fx = texture(Background, uv).rgb;
  fragColor = vec4(mix(bg, fx, texture(Mask, v.vTex0).a), 1.0);
}
endcode
