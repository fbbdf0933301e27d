// A link to an effect file (source or compiled); resolved by the resource manager's
// GetEffect.
#pragma once

#include "document/DS_FileLink3.h"

class DS_HLSLEffectFile : public DS_FileLink3 {
 public:
  using DS_FileLink3::DS_FileLink3;
  DS_HLSLEffectFile() = default;
  DS_HLSLEffectFile(const DS_FileLink3& other) : DS_FileLink3(other) {}
};
