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
    fragment Flat
  endpass
endtechnique
code Flat
void main() { fragColor = Colour; }
endcode
