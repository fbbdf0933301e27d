/*
 * Reads and writes a quad's four corners as twelve Floats.
 */
#include "document/MediaQuad.h"

#include "document/DS_IOF_Virtual.h"

void MediaQuad::Read(DS_IOF_Virtual& stream) {
  // All twelve values are read before any corner is stored, so a read that raises partway leaves
  // every corner as it was.
  float v[12];
  for (auto& x : v) stream.ReadFloat(x);
  MediaParamTB<D3DXVECTOR3>* const corners[4] = {&corner0, &corner1, &corner2, &corner3};
  for (int i = 0; i < 4; ++i) corners[i]->SetRaw(D3DXVECTOR3(v[3 * i], v[3 * i + 1], v[3 * i + 2]));
}

void MediaQuad::Write(DS_IOF_Virtual& stream) const {
  for (const auto* c : {&corner0, &corner1, &corner2, &corner3}) {
    stream.WriteFloat(c->Get().x);
    stream.WriteFloat(c->Get().y);
    stream.WriteFloat(c->Get().z);
  }
}
