// A small text .x cube for the mesh tests: corners at centre +- 1 on each axis, six quads
// wound clockwise seen from outside, texture coordinates.
#pragma once

#include <cstdio>
#include <string>

namespace restest {

inline std::string CubeX(float cx, float cy, float cz) {
  static const int corners[8][3] = {{-1, -1, -1}, {-1, 1, -1}, {1, 1, -1}, {1, -1, -1},
                                    {-1, -1, 1},  {-1, 1, 1},  {1, 1, 1},  {1, -1, 1}};
  std::string x = "xof 0303txt 0032\nMesh Cube {\n 8;\n";
  char line[96];
  for (int i = 0; i < 8; ++i) {
    std::snprintf(line, sizeof line, " %.1f; %.1f; %.1f;%s\n", cx + corners[i][0], cy + corners[i][1],
                  cz + corners[i][2], i == 7 ? ";" : ",");
    x += line;
  }
  x += " 6;\n 4; 0, 1, 2, 3;,\n 4; 7, 6, 5, 4;,\n 4; 4, 5, 1, 0;,\n 4; 3, 2, 6, 7;,\n"
       " 4; 1, 5, 6, 2;,\n 4; 4, 0, 3, 7;;\n"
       " MeshTextureCoords {\n  8;\n  0.0; 1.0;, 0.0; 0.0;, 1.0; 0.0;, 1.0; 1.0;,\n"
       "  1.0; 1.0;, 1.0; 0.0;, 0.0; 0.0;, 0.0; 1.0;;\n }\n}\n";
  return x;
}

}  // namespace restest
