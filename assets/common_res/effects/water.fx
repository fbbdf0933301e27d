sweffect 1
# Water: a scrolled bump picture refracts the picture, lit by a highlight and tinted.
param float2 Scale
param texture Mask
param texture Background
param texture BumpMap
param float4 BampTrans
param float3 P1
param float3 P2
param float Time
param float2 Direction1
param float2 Direction2
param float Shadows
param float3 Vhalf
param float3 Color

technique Main
  pass P0
    AlphaBlendEnable true
    SrcBlend SrcAlpha
    DestBlend InvSrcAlpha
    CullMode None
    ZEnable false
    sampler Background address mirror filter linear
    sampler BumpMap address wrap filter linear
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
    sampler BumpMap address wrap filter linear
    sampler Mask address clamp filter linear
    fragment Opaque
  endpass
endtechnique

# Without a mask both techniques above show the water alone, opaque: the mask samples as
# alpha one everywhere. This one gives those pixels without blending and without reading
# the mask.
technique Unmasked
  pass P0
    AlphaBlendEnable false
    CullMode None
    ZEnable false
    sampler Background address mirror filter linear
    sampler BumpMap address wrap filter linear
    fragment Unmasked
  endpass
endtechnique

code Blended
vec3 Finite(vec3 x) {
  return vec3(isnan(x.x) || isinf(x.x) ? 0.0 : x.x, isnan(x.y) || isinf(x.y) ? 0.0 : x.y,
              isnan(x.z) || isinf(x.z) ? 0.0 : x.z);
}
vec4 Water() {
  vec2 p = v.vTex0 * Scale;
  // Two layers of the bump picture scroll against each other: the first along
  // Direction1, the second along Direction2. Direction1 is a large vector (half over its
  // divisor), so its layer moves a thousandth of it per unit of time.
  vec2 d1 = texture(BumpMap, p + fract(Direction1 * (Time * 1e-3))).rg * 2.0 - 1.0;
  vec2 d2 = texture(BumpMap, p * 1.7 + Direction2 * Time).rg * 2.0 - 1.0;
  vec2 d = 0.5 * (d1 + d2);
  vec2 shift = vec2(d.x * BampTrans.x + d.y * BampTrans.z, d.x * BampTrans.y + d.y * BampTrans.w);
  vec3 n = normalize(vec3(d, 1.0));
  vec3 a = Finite(P1), b = Finite(P2);
  float depth = clamp(0.5 + 0.5 * dot(n, b) / (1.0 + abs(dot(n, a))), 0.0, 1.0);
  vec3 h = length(Vhalf) > 0.0 ? normalize(Vhalf) : vec3(0.0, 0.0, 1.0);
  float highlight = pow(max(dot(n, h), 0.0), 32.0);
  vec3 colour = texture(Background, v.vTex0 + shift).rgb * Color;
  colour *= 1.0 - Shadows * (1.0 - depth);
  return vec4(clamp(colour + highlight, 0.0, 1.0), 1.0);
}
void main() {
  vec4 fx = Water();
  fragColor = vec4(fx.rgb, texture(Mask, v.vTex0).a);
}
endcode

code Opaque
vec3 Finite(vec3 x) {
  return vec3(isnan(x.x) || isinf(x.x) ? 0.0 : x.x, isnan(x.y) || isinf(x.y) ? 0.0 : x.y,
              isnan(x.z) || isinf(x.z) ? 0.0 : x.z);
}
vec4 Water() {
  vec2 p = v.vTex0 * Scale;
  vec2 d1 = texture(BumpMap, p + fract(Direction1 * (Time * 1e-3))).rg * 2.0 - 1.0;
  vec2 d2 = texture(BumpMap, p * 1.7 + Direction2 * Time).rg * 2.0 - 1.0;
  vec2 d = 0.5 * (d1 + d2);
  vec2 shift = vec2(d.x * BampTrans.x + d.y * BampTrans.z, d.x * BampTrans.y + d.y * BampTrans.w);
  vec3 n = normalize(vec3(d, 1.0));
  vec3 a = Finite(P1), b = Finite(P2);
  float depth = clamp(0.5 + 0.5 * dot(n, b) / (1.0 + abs(dot(n, a))), 0.0, 1.0);
  vec3 h = length(Vhalf) > 0.0 ? normalize(Vhalf) : vec3(0.0, 0.0, 1.0);
  float highlight = pow(max(dot(n, h), 0.0), 32.0);
  vec3 colour = texture(Background, v.vTex0 + shift).rgb * Color;
  colour *= 1.0 - Shadows * (1.0 - depth);
  return vec4(clamp(colour + highlight, 0.0, 1.0), 1.0);
}
void main() {
  vec4 fx = Water();
  vec3 bg = texture(Background, v.vTex0).rgb;
  fragColor = vec4(mix(bg, fx.rgb, texture(Mask, v.vTex0).a), 1.0);
}
endcode

code Unmasked
vec3 Finite(vec3 x) {
  return vec3(isnan(x.x) || isinf(x.x) ? 0.0 : x.x, isnan(x.y) || isinf(x.y) ? 0.0 : x.y,
              isnan(x.z) || isinf(x.z) ? 0.0 : x.z);
}
vec4 Water() {
  vec2 p = v.vTex0 * Scale;
  vec2 d1 = texture(BumpMap, p + fract(Direction1 * (Time * 1e-3))).rg * 2.0 - 1.0;
  vec2 d2 = texture(BumpMap, p * 1.7 + Direction2 * Time).rg * 2.0 - 1.0;
  vec2 d = 0.5 * (d1 + d2);
  vec2 shift = vec2(d.x * BampTrans.x + d.y * BampTrans.z, d.x * BampTrans.y + d.y * BampTrans.w);
  vec3 n = normalize(vec3(d, 1.0));
  vec3 a = Finite(P1), b = Finite(P2);
  float depth = clamp(0.5 + 0.5 * dot(n, b) / (1.0 + abs(dot(n, a))), 0.0, 1.0);
  vec3 h = length(Vhalf) > 0.0 ? normalize(Vhalf) : vec3(0.0, 0.0, 1.0);
  float highlight = pow(max(dot(n, h), 0.0), 32.0);
  vec3 colour = texture(Background, v.vTex0 + shift).rgb * Color;
  colour *= 1.0 - Shadows * (1.0 - depth);
  return vec4(clamp(colour + highlight, 0.0, 1.0), 1.0);
}
void main() {
  fragColor = Water();
}
endcode
