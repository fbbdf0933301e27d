// Four corner points, each an observable vector.
#pragma once

#include "document/MediaParam.h"
#include "document/MediaParamTB.h"
#include "platform/d3dx9/d3dx9math.h"

class MediaQuad : public MediaParam {
 public:
  MediaQuad() = default;
  // The corner vectors by value; fresh observer lists.
  MediaQuad(const MediaQuad& other) = default;
  MediaQuad& operator=(const MediaQuad&) = delete;

  MediaParamTB<D3DXVECTOR3> corner0, corner1, corner2, corner3;
};
