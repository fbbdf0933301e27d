// Angles of the scene objects: pi as the single-precision value they turn with, and
// degrees turned into radians as degrees x 2 x pi / 360.
#pragma once

inline constexpr float kPi = 3.1415927f;

inline float Radians(float degrees) { return degrees * 2.0f * kPi / 360.0f; }
