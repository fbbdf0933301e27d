/*
 * Render object of a particle-system description. The constructor loads the picture's textures
 * through the current resource manager, attaches the description clone so the geometry base builds
 * its particles and sprite buffers, and keeps a reference to the first frame of a second picture.
 * Update moves the particles, advances the frame sequence and rewrites the vertices when needed.
 * Render then hands a DrawRecord to the slide's 2D light.
 */
#include "objects/particles/DS_SpriteArrayObj.h"

#include "document/DS_DocResManager.h"
#include "document/FirstImageTexture.h"
#include "objects/particles/DS_ParticleSystemCtrl.h"
#include "slides/DS_2D_Light.h"

DS_SpriteArrayObj::DS_SpriteArrayObj(DS_ParticleSystemCtrl* clone) : DS_ABObj(clone) {
  if (!clone) return;
  if (CurrentResourceManager) {
    // Picture source kModuleImage loads a module image; any other source goes through the image
    // texture list. Without a resource manager the textures keep their initial state.
    textures = clone->pictureSource == DS_BaseSpriteProp::kModuleImage
                   ? CurrentResourceManager->LoadDllImage(clone->picture)
                   : CurrentResourceManager->GetImageTextures(clone->picture);
  }
  // Running the count listener here builds the particles and buffers before the first Update.
  AttachOwner(clone);
  // The detached reference is the one the destructor releases.
  if (!clone->secondPicture.GetPath().empty()) secondTexture = FirstImageTexture(clone->secondPicture).Detach();
}

// The geometry (with its count listener) goes before the DS_ABObj part deletes the
// description clone.
DS_SpriteArrayObj::~DS_SpriteArrayObj() {
  if (secondTexture) secondTexture->Release();
  secondTexture = nullptr;
}

SpriteArrayDraw DS_SpriteArrayObj::DrawRecord() const {
  SpriteArrayDraw d;
  d.sprites = this;
  d.frameTexture = CurrentFrame();
  d.secondTexture = secondTexture;
  // Without an owner the blend mode is 0.
  d.blendMode = owner ? owner->blendMode.Get() : 0;
  return d;
}

void DS_SpriteArrayObj::Render(DS_2D_Light& light) { light.RenderSpriteArray(DrawRecord()); }

void DS_SpriteArrayObj::RenderHandles(DS_2D_Light& light, int selected) {
  if (!owner) return;
  DS_SimpleMesh<DX_V::PC> quad;
  quad.SetQuad(0x88000000, owner->GetScreenQuad());
  light.RenderHandles(quad, handleFlag, selected != 0);
}

void DS_SpriteArrayObj::Update(float t) {
  if (!owner) return;
  ParticleGeomArray::Update(t);
  const bool changed = Advance(owner->localTime);
  // A non-static picture rewrites the sprites on every Update.
  if (owner->staticPicture.Get() == 0 || changed || !rebuilt_) {
    RebuildVertices();
    rebuilt_ = true;
  }
}

void DS_SpriteArrayObj::Activate() {
  if (owner) owner->UpdatePixelRect();
}

bool DS_SpriteArrayObj::HitTest(float x, float y) { return owner ? owner->HitTest(x, y) : false; }

IDirect3DTexture9* DS_SpriteArrayObj::GetTexture() const {
  if (secondTexture) secondTexture->AddRef();
  return secondTexture;
}
