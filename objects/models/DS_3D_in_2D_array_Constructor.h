// Description of a falling-leaf array: the leaf mesh and texture (embedded resource
// records), the number of leaves and their shared motion. Its render object is a
// DS_3D_in_2D_array over a copy of the description.
//
// Record "DS_3D_in_2D_array_Constructor", version 1, after the class name and version:
// String display name, UInt count, Resource mesh, Resource texture, UInt size, UInt speed,
// UInt sway, UInt turn rate, UInt spin, UInt direction angle (degrees), then the
// "DS_ABObj_Constructor" record, whose name replaces the first one. Values are stored raw.
#pragma once

#include "document/DS_ABObj_Constructor.h"
#include "document/DocResource.h"
#include "document/MediaParamT.h"
#include "objects/models/LeafDriftParams.h"

class DS_3D_in_2D_array_Constructor : public DS_ABObj_Constructor {
 public:
  static constexpr std::int32_t kVersion = 1;

  DS_3D_in_2D_array_Constructor() = default;
  // The base part, both records, the count and the motion (fresh observers and histories).
  DS_3D_in_2D_array_Constructor(const DS_3D_in_2D_array_Constructor&) = default;
  ~DS_3D_in_2D_array_Constructor() override = default;

  void Write(DS_IOF_Virtual& stream) const override;
  // A DS_3D_in_2D_array over a copy of this description.
  std::unique_ptr<DS_ABObj> CreateABObj() override;
  // The record body after the class name and version (the version is not checked).
  void ReadFields(DS_IOF_Virtual& stream, int version);

  DocResource mesh;
  DocResource texture;
  MediaParamT<unsigned int> count{0u};
  LeafDriftParams drift;
};
