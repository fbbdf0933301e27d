sweffect 1
param texture Picture
technique Wrap
  pass P0
    ZEnable false
    sampler Picture address wrap filter point
    fragment Show
  endpass
endtechnique
technique Clamp
  pass P0
    ZEnable false
    sampler Picture address clamp
    fragment Show
  endpass
endtechnique
technique Mirror
  pass P0
    ZEnable false
    sampler Picture addressu mirror addressv wrap
    fragment Show
  endpass
endtechnique
code Show
void main() { fragColor = texture(Picture, v.vTex0); }
endcode
