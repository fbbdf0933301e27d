sweffect 1
param float4 Colour
technique Glow
  pass Max
    AlphaBlendEnable true
    SrcBlend One
    DestBlend One
    BlendOp Max
    CullMode None
    ZEnable false
    ZWriteEnable false
    AlphaTestEnable true
    AlphaFunc Always
    AlphaRef 7
    sampler Unused filter linear
    fragment Flat
  endpass
endtechnique
code Flat
void main() { fragColor = Colour; }
endcode
