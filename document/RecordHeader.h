// The class name and version that open every nested record of a description.
#pragma once

#include <cstdint>

class DS_IOF_Virtual;

// Reads a record's class name and version; returns the version (the name is not checked:
// the caller knows which record comes next).
std::int32_t ReadRecordHeader(DS_IOF_Virtual& stream);
// Writes a record's class name and version.
void WriteRecordHeader(DS_IOF_Virtual& stream, const char16_t* className, std::int32_t version);
