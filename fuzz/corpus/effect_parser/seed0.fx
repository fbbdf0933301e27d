sweffect 1
# A colour from a parameter, times the vertex colour.
param float4 Colour
param float Gain[2]

technique Main
  pass P0
    ZEnable false
    fragment Tint
  endpass
endtechnique

code Tint
void main() { fragColor = Colour * v.vDiffuse * Gain[1]; }
endcode
