// One slide of the slide show: its timing, a name, its 2D light (background layer and
// renderer) and two lists of object descriptions from which it builds its render objects
// once after loading. The objects of the second list (the slide's sounds) are updated and
// switched on and off with the slide, never drawn.
#pragma once

#include <cstdint>
#include <list>
#include <memory>
#include <vector>

#include "document/DS_ABObj_Constructor.h"
#include "document/DS_IOF_Item.h"
#include "document/MediaParamT.h"
#include "document/MediaParamTB.h"
#include "document/SharedRef.h"
#include "render/DS_ABObj.h"
#include "slides/SlideSchedule.h"

class ColourQuad;
class DS_2D_Light;
class DS_IOF_Virtual;

class DS_SlideContainer : public DS_IOF_Item {
 public:
  // The record version written.
  static constexpr std::int32_t kVersion = 2;

  DS_SlideContainer();
  DS_SlideContainer(const DS_SlideContainer&) = delete;
  DS_SlideContainer& operator=(const DS_SlideContainer&) = delete;
  ~DS_SlideContainer() override;

  // Reading and writing ---------------------------------------------------------------

  // Reads a class name and version and the slide of that class. A class that is not
  // registered, or a light or description that cannot be read, raises DocumentError: a
  // record has no length, so the rest of the document could not be found.
  static std::unique_ptr<DS_SlideContainer> ReadByClassName(DS_IOF_Virtual& stream);
  static std::unique_ptr<DS_SlideContainer> ReadNew(DS_IOF_Virtual& stream, std::int32_t version);
  // The record body; version 1 has no second description list.
  void ReadFields(DS_IOF_Virtual& stream, std::int32_t version);
  // The whole record. Each list is written from the render objects' descriptions followed
  // by the descriptions not yet built, so a slide writes the same before and after
  // InstantiateObjects.
  void WriteRecord(DS_IOF_Virtual& stream) const;
  void Write(DS_IOF_Virtual& stream) const override { WriteRecord(stream); }

  // Frame and lifecycle -----------------------------------------------------------------

  // A new reference to the light.
  SharedRef<DS_2D_Light> GetLight() const;
  // The light's resources, then a render object for every description; the descriptions
  // are deleted.
  void InstantiateObjects();
  // Background, then the objects from the last to the first, handing the picture drawn so
  // far to those that ask for it.
  void Render();
  void PostProcess();
  void Animate(float t);
  // The description hook of every drawn object, then the light's activation.
  void Activate();
  // Switches the sound objects on or off.
  void SetActive(bool on);
  void SetViewSize(int width, int height);
  void SetLayoutMode(int mode);
  virtual void OnDeviceLost();
  // Starts the light's camera; false without a light.
  bool StartCameraAnimation();
  // Draws quad over the picture through the light.
  void RenderOverlay(const ColourQuad& quad);

  SlideDurations Durations() const { return {fadeIn.Get(), fadeOut.Get(), hold.Get()}; }

  MediaParamT<unsigned int> fadeIn;
  MediaParamT<unsigned int> fadeOut;
  MediaParamT<unsigned int> hold;
  MediaParamT<int> storedValue;
  MediaParamTB<ds_string> name;
  SharedRef<DS_2D_Light> light;
  std::vector<SharedRef<DS_ABObj>> objects;
  std::vector<SharedRef<DS_ABObj>> soundObjects;
  std::list<std::unique_ptr<DS_ABObj_Constructor>> descriptions;
  std::list<std::unique_ptr<DS_ABObj_Constructor>> soundDescriptions;

 private:
  void InitParams();
};

// The sum of member(object) over the non-null objects of list, from the last to the first.
template <class Member>
int SumMemberResults(const std::vector<SharedRef<DS_ABObj>>& list, Member member) {
  int sum = 0;
  for (auto it = list.rbegin(); it != list.rend(); ++it)
    if (DS_ABObj* object = it->get()) sum += static_cast<int>((object->*member)());
  return sum;
}
