// The scene objects' uniform draw: one rand() / 32767 in float, in [0, 1].
#pragma once

#include "platform/win32/crt.h"

inline float Random01() { return static_cast<float>(rand()) / 32767.0f; }
