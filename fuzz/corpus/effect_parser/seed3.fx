sweffect 1
technique Red
  pass P0
    fragment RedCode
  endpass
endtechnique
technique Blue
  pass P0
    fragment BlueCode
  endpass
endtechnique
code RedCode
void main() { fragColor = vec4(1.0, 0.0, 0.0, 1.0); }
endcode
code BlueCode
void main() { fragColor = vec4(0.0, 0.0, 1.0, 1.0); }
endcode
