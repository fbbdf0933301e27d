// Four corner points, each an observable vector.
#pragma once

#include "document/MediaParam.h"
#include "document/MediaParamTB.h"
#include "platform/d3dx9/d3dx9math.h"

class DS_IOF_Virtual;

class MediaQuad : public MediaParam {
 public:
  MediaQuad() = default;
  // The corner vectors by value; fresh observer lists.
  MediaQuad(const MediaQuad& other) = default;
  MediaQuad& operator=(const MediaQuad&) = delete;

  // Twelve Floats: x, y, z of corner0, then corner1, corner2 and corner3. Reading stores
  // them raw, all four corners or none.
  void Read(DS_IOF_Virtual& stream);
  void Write(DS_IOF_Virtual& stream) const;

  MediaParamTB<D3DXVECTOR3> corner0, corner1, corner2, corner3;
};
