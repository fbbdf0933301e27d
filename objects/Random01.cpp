/*
 * Divides rand() by 32767 as a float.
 */
#include "objects/Random01.h"

#include "platform/win32/crt.h"

float Random01() { return static_cast<float>(rand()) / 32767.0f; }
