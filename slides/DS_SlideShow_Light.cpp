/*
 * Holds a show's slides and playlist, reads and writes them as one record, and drives them frame
 * by frame. Update asks the schedule which slide is current, hands the outgoing slide's scene
 * targets to the incoming one, activates it and sets the fade overlay's alpha; Draw then renders
 * that slide and lays the overlay on top. currentSlide only ever holds a slide taken from the
 * list, or nothing, so the two share each slide.
 */
#include "slides/DS_SlideShow_Light.h"

#include "document/DS_IOF_Virtual.h"
#include "render/ColourQuad.h"
#include "slides/DS_2D_Light.h"
#include "render/D3DHelpers.h"
#include "render/ScreenQuad.h"
#include "render/ScreenViewMapping.h"
#include "document/RecordHeader.h"

namespace {
// The smallest slide record: an empty class name (4 bytes) and the version.
constexpr std::size_t kMinRecordBytes = 8;
}  // namespace

DS_SlideShow_Light::DS_SlideShow_Light() : currentSlide(nullptr) {}

// The overlay, playlist and list go first; the current slide's reference is released last, after
// the list has dropped its own.
DS_SlideShow_Light::~DS_SlideShow_Light() {
  fadeOverlay.reset();
  audioFiles.clear();
  slides.clear();
  currentSlide.Release();
}

void DS_SlideShow_Light::ReadSlides(DS_IOF_Virtual& stream) {
  // kMinRecordBytes tells the reader the least space one slide record can take. The slides read
  // are appended to any already in the list.
  const std::uint32_t count = stream.ReadCount(kMinRecordBytes);
  for (std::uint32_t i = 0; i < count; ++i)
    slides.emplace_back(DS_SlideContainer::ReadByClassName(stream).release());
}

void DS_SlideShow_Light::ReadAudioFiles(DS_IOF_Virtual& stream) { ReadAudioFileList(audioFiles, stream); }

void DS_SlideShow_Light::WriteSlides(DS_IOF_Virtual& stream) const {
  // An empty place in the list is left out, so the count matches the records written.
  std::int32_t count = 0;
  for (const auto& slide : slides) count += slide ? 1 : 0;
  stream.WriteInt(count);
  for (const auto& slide : slides)
    if (slide) slide->WriteRecord(stream);
}

void DS_SlideShow_Light::WriteAudioFiles(DS_IOF_Virtual& stream) const { WriteAudioFileList(stream, audioFiles); }

void DS_SlideShow_Light::WriteRecord(DS_IOF_Virtual& stream) const {
  WriteRecordHeader(stream, u"DS_SlideShow_Light", kVersion);
  WriteSlides(stream);
  WriteAudioFiles(stream);
}

int DS_SlideShow_Light::Update(float t) {
  const auto durationsOf = [this](std::size_t i) {
    // A null place in the list counts as a slide with default durations.
    return slides[i] ? slides[i]->Durations() : SlideDurations{};
  };
  const SlideSchedule::Step step = schedule_.Advance(t, slides.size(), durationsOf);
  if (!schedule_.IsStarted()) return 0;  // no slide: nothing to show
  if (step.started || step.switched) {
    // previous keeps the outgoing slide alive until its scene targets are handed over.
    // SetActive(false) runs only on a switch, not on the first start.
    SharedRef<DS_SlideContainer> previous = currentSlide;
    if (step.switched && currentSlide) currentSlide->SetActive(false);
    currentSlide = slides[schedule_.current()];
    HandOverSceneTargets(previous.get(), currentSlide.get());
    ActivateCurrent();
  }
  if (step.started) {
    // A fresh overlay over the whole screen with colour 0, starting fully transparent.
    fadeOverlay = std::make_unique<ColourQuad>();
    fadeOverlay->Set(0, ScreenQuad::FullScreen());
    overlayAlpha_ = 0.0f;
  } else {
    overlayAlpha_ = step.alpha;
    if (fadeOverlay) fadeOverlay->SetAlphas(step.alpha, step.alpha, step.alpha, step.alpha);
  }
  if (currentSlide) currentSlide->Animate(t);
  return 0;
}

void DS_SlideShow_Light::HandOverSceneTargets(DS_SlideContainer* from, DS_SlideContainer* to) {
  DS_2D_Light* previous = from ? from->light.get() : nullptr;
  DS_2D_Light* next = to ? to->light.get() : nullptr;
  if (previous && next) next->TakeSceneTargets(*previous);
}

void DS_SlideShow_Light::ActivateCurrent() {
  DS_SlideContainer* slide = currentSlide.get();
  if (!slide) return;
  const D3DSURFACE_DESC backBuffer = GetBackBufferDesc();
  // The placement is reapplied only once SetPicturePosition has run; a zero back-buffer width
  // leaves the slide's view size as it was.
  if (picturePosition_ >= 0) TheScreenViewMapping->mode = picturePosition_;
  if (backBuffer.Width != 0)
    slide->SetViewSize(static_cast<int>(backBuffer.Width), static_cast<int>(backBuffer.Height));
  slide->StartCameraAnimation();
  slide->Activate();
  slide->SetActive(true);
}

int DS_SlideShow_Light::Draw() {
  DS_SlideContainer* slide = currentSlide.get();
  if (!slide) return 0;
  // The overlay goes last, so the fade darkens the post-processed picture too.
  slide->Render();
  slide->PostProcess();
  if (fadeOverlay) slide->RenderOverlay(*fadeOverlay);
  return 0;
}

int DS_SlideShow_Light::InvalidateDeviceResources() {
  for (const auto& slide : slides)
    if (slide) slide->OnDeviceLost();
  return 0;
}

int DS_SlideShow_Light::RestoreDeviceResources() {
  if (DS_SlideContainer* slide = currentSlide.get()) {
    if (DS_2D_Light* light = slide->light.get()) light->Activate();
  }
  return 0;
}

void DS_SlideShow_Light::SetPicturePosition(int mode) {
  picturePosition_ = mode;
  for (const auto& slide : slides)
    if (slide) slide->SetLayoutMode(mode);
}

void DS_SlideShow_Light::InstantiateObjects() {
  for (const auto& slide : slides)
    if (slide) slide->InstantiateObjects();
}
