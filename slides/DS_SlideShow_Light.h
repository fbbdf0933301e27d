// The root of the scene: the slides and the music playlist of the document. It decides
// which slide is current, switches slides by their fade-in, hold and fade-out, darkens the
// picture at the start and end of each slide with a black overlay, and forwards the
// frame's update and drawing to the current slide.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "document/DS_IOF_Item.h"
#include "document/SharedRef.h"
#include "slides/DS_SlideContainer.h"
#include "slides/SlideSchedule.h"
#include "sound/DS_AudioFile.h"

class ColourQuad;
class DS_IOF_Virtual;

class DS_SlideShow_Light : public DS_IOF_Item {
 public:
  // The record version written.
  static constexpr std::int32_t kVersion = 1;

  DS_SlideShow_Light();
  DS_SlideShow_Light(const DS_SlideShow_Light&) = delete;
  DS_SlideShow_Light& operator=(const DS_SlideShow_Light&) = delete;
  ~DS_SlideShow_Light() override;

  // Int count, then the slide records, appended. A slide that cannot be read raises
  // DocumentError.
  void ReadSlides(DS_IOF_Virtual& stream);
  // Int count, then the playlist's records, appended.
  void ReadAudioFiles(DS_IOF_Virtual& stream);
  void WriteSlides(DS_IOF_Virtual& stream) const;
  void WriteAudioFiles(DS_IOF_Virtual& stream) const;
  // The whole record: name, version, slides, playlist.
  void WriteRecord(DS_IOF_Virtual& stream) const;
  void Write(DS_IOF_Virtual& stream) const override { WriteRecord(stream); }

  // Draws the current slide, its post-process and the fade overlay; nothing before the
  // first Update or in a show without slides.
  virtual int Draw();
  // Every slide's light lets go of its device objects.
  virtual int InvalidateDeviceResources();
  // The current slide's light takes its device objects back.
  virtual int RestoreDeviceResources();
  // Advances the show to application time t (seconds): timing, fades, the current slide.
  virtual int Update(float t);
  // Sets the picture placement of every slide (0 Stretch, 1 Fit, 2 Fill).
  void SetPicturePosition(int mode);
  // Builds every slide's render objects (after loading).
  void InstantiateObjects();

  // The overlay's alpha set by the last Update (0 to 1).
  float OverlayAlpha() const { return overlayAlpha_; }
  const SlideSchedule& schedule() const { return schedule_; }

  SharedRef<DS_SlideContainer> currentSlide;
  std::vector<SharedRef<DS_SlideContainer>> slides;
  AudioFileList audioFiles;
  std::unique_ptr<ColourQuad> fadeOverlay;

 private:
  void ActivateCurrent();
  // The light of the slide coming in takes the scene targets of the one going out.
  static void HandOverSceneTargets(DS_SlideContainer* from, DS_SlideContainer* to);

  SlideSchedule schedule_;
  float overlayAlpha_ = 0.0f;
  // The placement last set for every slide; -1 before any. A light may leave another
  // placement in the shared view mapping, so each slide starts from this one.
  int picturePosition_ = -1;
};
