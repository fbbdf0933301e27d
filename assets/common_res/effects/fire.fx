sweffect 1
# Flames over a grid placed on the picture. The grid runs through its own vertex stage
# (WorldViewProj); flames rise along v from three scrolling noise layers shaped by the
# pattern, coloured from ColorK1 (cool) to ColorK1 + ColorK2 (hot).
param float4x4 WorldViewProj
param float4x4 ViewProj
param texture Noise
param texture Pattern
param float2 c11
param float2 c12
param float2 c13
param float3 ColorK1
param float3 ColorK2
param float2 bg_scale_factor
param texture Mask
param texture Background
param float Brightness
param float Density

technique Main
  pass P0
    AlphaBlendEnable true
    SrcBlend SrcAlpha
    DestBlend One
    CullMode None
    ZEnable false
    ZWriteEnable false
    sampler Noise address wrap filter linear
    sampler Pattern address clamp filter linear
    sampler Mask address clamp filter linear
    sampler Background address clamp filter linear
    vertex Grid
    fragment Flames
  endpass
endtechnique

# The picture drawn so far, drawn back whole on the picture quad before the flames.
technique CopyBackground
  pass P0
    AlphaBlendEnable false
    CullMode None
    ZEnable false
    ZWriteEnable false
    sampler Background address clamp filter linear
    fragment Copy
  endpass
endtechnique

code Grid
void main() {
  vec4 clip = WorldViewProj * vec4(aPosition.xyz, 1.0);
  gl_Position = swToTarget(clip);
  v.vTex0 = aTex0;
  // Where on the picture this point lies (0..1, row 0 at the top), for the mask.
  vec2 ndc = clip.w != 0.0 ? clip.xy / clip.w : vec2(0.0);
  v.vTex1 = vec2(0.5 + 0.5 * ndc.x, 0.5 - 0.5 * ndc.y) * bg_scale_factor;
  v.vDiffuse = vec4(1.0);
  v.vSpecular = vec4(0.0);
}
endcode

code Flames
void main() {
  vec2 uv = v.vTex0;
  float n = (texture(Noise, uv + c11).r + texture(Noise, uv * 2.0 + c12).r +
             texture(Noise, uv * 3.0 + c13).r) / 3.0;
  // The pattern shapes the flames; the noise lifts and tears them upwards.
  float shape = texture(Pattern, vec2(uv.x, uv.y + (n - 0.5) * 0.4)).r;
  float heat = clamp(shape * n * 2.0 + Density, 0.0, 1.0);
  vec3 colour = ColorK1 + ColorK2 * heat;
  float alpha = clamp(heat * Brightness * 3.0, 0.0, 1.0) * texture(Mask, v.vTex1).a;
  fragColor = vec4(colour, alpha);
}
endcode

code Copy
void main() {
  fragColor = vec4(texture(Background, v.vTex0).rgb, 1.0);
}
endcode
