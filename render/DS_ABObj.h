// Base of every render object: the live object that an object description creates when
// its slide is built. It owns a clone of that description, draws itself by calling back
// into the slide's 2D light, and is updated every frame while its slide is current.
#pragma once

class DS_2D_Light;
class DS_ABObj_Constructor;

class DS_ABObj {
 public:
  // Takes ownership of the description clone (which may be null).
  explicit DS_ABObj(DS_ABObj_Constructor* description) : description(description) {}
  DS_ABObj(const DS_ABObj&) = delete;
  DS_ABObj& operator=(const DS_ABObj&) = delete;
  // Deletes the description clone.
  virtual ~DS_ABObj();

  // Draws the object through the light's renderer operations.
  virtual void Render(DS_2D_Light& light) = 0;
  // Draws the object's selection handles.
  virtual void RenderHandles(DS_2D_Light& light, int selected) = 0;
  // Advances the object to the absolute application time t in seconds.
  virtual void Update(float t) = 0;
  // The object's slide has become current.
  virtual void Activate() = 0;
  // Switches a non-visual object (a sound) on or off; nothing here.
  virtual void SetActive(bool on);
  // Whether the object draws from the picture drawn so far.
  virtual bool NeedsSceneTexture();
  virtual void Trigger(int event);
  virtual bool HitTest(float x, float y);
  // Reports to the description; 0 when there is none.
  virtual int NotifyOwner();
  // The device is about to be reset: an object that holds default-pool resources (render
  // targets) lets go of them here and makes them again when it next draws.
  virtual void OnDeviceLost() {}

  // Runs the description's activation hook; an object without a description does nothing.
  void ActivateOwner();

  DS_ABObj_Constructor* description;
};
