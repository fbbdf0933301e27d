sweffect 1
param float4x4 WorldViewProj
technique Main
  pass P0
    ZEnable false
    CullMode None
    vertex Move
    fragment White
  endpass
endtechnique
code Move
void main() {
  gl_Position = swToTarget(WorldViewProj * vec4(aPosition.xyz, 1.0));
  v.vTex0 = aTex0;
}
endcode
code White
void main() { fragColor = vec4(1.0); }
endcode
