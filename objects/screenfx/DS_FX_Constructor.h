// Base of every screen effect: an object description that draws an effect file over the
// slide's picture. It holds what every effect shares: a speed that drives the effect's
// own time, the choice between the techniques "Main" and "MainFX", the effect file link,
// the "Scale" divisor, and the mask (a texture kept by the resource manager under a GUID
// key). Its render object is a DS_BrushObj, which works on a clone of the description.
//
// Every effect sets its parameters by name each frame and then runs ApplyCommon, which
// sets the technique, "Scale", "Mask" and "Background" (the light's scene texture) and
// has the light draw its full-picture quad with the effect.
//
// Record "DS_FX_Constructor", version 2: UInt speed raw, ULong useSceneTexture, Guid,
// String and Bool of the mask key, String and Int64 of the effect link, UInt scale raw
// (version 2 and later), then the DS_ABObj_Constructor record. Concrete effects write
// their own record header and fields first and this record after them.
#pragma once

#include <memory>
#include <optional>

#include "document/DS_ABObj_Constructor.h"
#include "document/DS_HLSLEffectFile.h"
#include "document/EffectSeam.h"
#include "document/GuidKey.h"
#include "document/MediaParamT.h"
#include "document/MediaSpeedParam.h"
#include "document/UINTSclaleTo.h"
#include "platform/d3d9/d3d9.h"
#include "platform/win32/com.h"
#include "render/TextureRows.h"

class DS_2D_Light;
class DS_IOF_Virtual;

class DS_FX_Constructor : public DS_ABObj_Constructor {
 public:
  static constexpr std::int32_t kVersion = 2;

  // Speed raw 0 (scale 1), technique "Main", no effect link, scale raw 50 (value 1.0) and
  // a fresh mask key.
  DS_FX_Constructor();
  // Every parameter (the speed with its clock), the same mask key, and the mask and the
  // effect shared.
  DS_FX_Constructor(const DS_FX_Constructor& other);
  DS_FX_Constructor& operator=(const DS_FX_Constructor&) = delete;
  ~DS_FX_Constructor() override;

  // Description operations -----------------------------------------------------------

  void Write(DS_IOF_Virtual& stream) const override { WriteRecord(stream); }
  // A DS_BrushObj working on a Clone of this description.
  std::unique_ptr<DS_ABObj> CreateABObj() override;
  // No mask, and a fresh key that no stored texture carries.
  void RenewIdentity() override;

  // Effect operations ----------------------------------------------------------------

  // Loads the effect of effectFile from the current resource manager, then SetMask.
  virtual void Bind(const ComPtr<IDirect3DTexture9>& maskRef);
  virtual void RenderHandles(DS_2D_Light&) {}
  virtual ComPtr<IDirect3DTexture9>& GetMask() { return mask; }
  // Advances the effect time (speed's position) to the absolute time t.
  virtual void Update(float t);
  // Sets the effect's parameters and draws through the light; nothing without an effect.
  virtual void Apply(DS_2D_Light& renderer) = 0;
  virtual void SetMask(const ComPtr<IDirect3DTexture9>& maskRef) { mask = maskRef; }
  // Whether Apply, given the picture drawn so far, draws all of it back: only then may
  // the render object ask the slide for that picture, or the slide would keep nothing of
  // it but what the effect drew. Here: the effect has the technique ApplyCommon selects.
  virtual bool DrawsWholePicture() const;
  // Whether the technique "Main" with a mask changes no pixel where the mask samples as
  // alpha 0 (its output alpha is the mask's, blended over the picture): then its draw is
  // limited to the rows where the mask shows. Here: not known.
  virtual bool MainDrawsOnlyWhereTheMaskShows() const { return false; }
  virtual std::unique_ptr<DS_FX_Constructor> Clone() const = 0;

  // Record ---------------------------------------------------------------------------

  // The whole "DS_FX_Constructor" record. With a current resource manager the mask is
  // first stored under maskKey as a 512 x 512 A8 copy (no mask: the entry is emptied) and
  // its bytes kept for the document.
  void WriteRecord(DS_IOF_Virtual& stream) const;
  // Reads the class name and version (not compared), then ReadFields.
  void ReadRecord(DS_IOF_Virtual& stream);
  // The fields after the header, the DS_ABObj_Constructor record included.
  void ReadFields(DS_IOF_Virtual& stream, std::int32_t version);

  // Takes every parameter of source (observers of the scaled ones notified), its mask key,
  // and shares its mask and effect.
  void CopyFrom(const DS_FX_Constructor& source);

  // The common end of Apply: technique, "Scale", "Mask", "Background", then the light's
  // picture quad drawn with the effect. Nothing is drawn when the effect lacks the
  // technique: another one would not draw the picture as the flag asks.
  void ApplyCommon(DS_2D_Light& renderer);
  // The effect time.
  float EffectTime() const { return speed.position(); }
  // The renderer's picture width / height (in double precision, stored as a float); a
  // picture without a size counts as square rather than giving the effect infinities.
  static float PictureRatio(DS_2D_Light& renderer);
  // Componentwise byte / 255 of a colour value, lowest byte first: a colour parameter as
  // the effects take it.
  static void ColorComponents(ULONG value, float out[3]);

  MediaSpeedParam speed{1.0f, 0.0f, 0};
  MediaParamT<int> useSceneTexture{0};
  DS_HLSLEffectFile effectFile;
  UINTSclaleTo<float> scale{0.02f, 0.0f, 50};
  GuidKey maskKey;
  ComPtr<IDirect3DTexture9> mask;
  EffectRef effect;

 private:
  // The technique ApplyCommon draws with: "MainFX" when useSceneTexture is set, else
  // "Main"; "Unmasked" instead when there is no mask and the effect offers it.
  const char* SelectedTechnique() const;
  // The rows where the mask shows (VisibleRowSpan), found once for the mask they are of.
  const TextureRowSpan* MaskRows();
  ComPtr<IDirect3DTexture9> maskRowsOf_;
  std::optional<TextureRowSpan> maskRows_;
};
