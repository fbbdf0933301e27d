sweffect 1
# A travelling wave across the picture.
param float2 Scale
param texture Mask
param texture Background
param float2 direction
param float2 direction_n
param float frequency
param float amplitude
param float time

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
  vec2 p = v.vTex0 * Scale;
  vec2 uv = v.vTex0 + amplitude * sin(dot(p, direction) * frequency + time) * direction_n;
  vec4 fx = vec4(texture(Background, uv).rgb, 1.0);
  fragColor = vec4(fx.rgb, fx.a * texture(Mask, v.vTex0).a);
}
endcode

code Opaque
void main() {
  vec2 p = v.vTex0 * Scale;
  vec2 uv = v.vTex0 + amplitude * sin(dot(p, direction) * frequency + time) * direction_n;
  vec4 fx = vec4(texture(Background, uv).rgb, 1.0);
  vec4 bg = texture(Background, v.vTex0);
  fragColor = vec4(mix(bg.rgb, fx.rgb, fx.a * texture(Mask, v.vTex0).a), 1.0);
}
endcode
