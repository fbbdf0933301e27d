// The scene objects' uniform draw: one rand() / 32767 in float, in [0, 1].
#pragma once

float Random01();
