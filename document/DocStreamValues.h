// Values written through the primitives: GUIDs as their registry text and lists of floats.
#pragma once

#include <vector>

#include "platform/win32/com.h"

class DS_IOF_Virtual;

// The GUID's registry text "{8-4-4-4-12}" as a String. A text that does not parse reads
// as the null GUID.
void WriteGuid(DS_IOF_Virtual& stream, const GUID& guid);
void ReadGuid(DS_IOF_Virtual& stream, GUID& guid);

// Int count, then count Floats, appended to values.
void ReadFloatVector(DS_IOF_Virtual& stream, std::vector<float>& values);
void WriteFloatVector(DS_IOF_Virtual& stream, const std::vector<float>& values);
