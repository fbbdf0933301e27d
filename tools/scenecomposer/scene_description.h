// The scene composer's input: a small line-based description of a scene.
//
//   # comment
//   slide Dawn over the hills      a new slide and its display name
//     timing 1 10 1                fade-in, hold and fade-out in whole seconds
//     picture pictures/dawn.png    the background picture, embedded in the document
//     camera 120 50                wandering camera: zoom and speed settings
//     light FakeLake2D             the slide's 2D light (the plain light without one)
//       horizon 30                 settings of the light, one "key value" a line
//     object DS_SparkleConstructor an object description of the slide ...
//       count 40                   ... and its settings
//     sound sounds/birds.wav       a sound effect of the slide ...
//       volume 60                  ... and its settings
//   music Morning theme = music/theme.mp3
//
// A slide's own lines (timing, picture, camera) come before its first light, object or
// sound; every line after one of those up to the next is a setting of it. The classes and
// keys the composer knows are listed in scene_classes.cpp. Paths are relative to the
// description's own folder. Indentation is free.
#pragma once

#include <cstdint>
#include <istream>
#include <stdexcept>
#include <string>
#include <vector>

// One "key value" line of a light, object or sound.
struct Setting {
  std::string key;
  std::string value;
  int line = 0;
};

// A light, object or sound: the class it builds and its settings in order.
struct ClassBlock {
  std::string className;
  int line = 0;
  std::vector<Setting> settings;
};

struct SlideDescription {
  std::string name;
  std::uint32_t fadeIn = 1, hold = 10, fadeOut = 1;
  std::string picture;  // path of the background picture; empty keeps the default
  int pictureLine = 0;
  bool camera = false;
  std::uint32_t zoom = 120, speed = 50;
  ClassBlock light;  // an empty class name: the plain 2D light
  std::vector<ClassBlock> objects;
  std::vector<ClassBlock> sounds;  // class DS_WAV_Constructor, first setting "file"
};

struct MusicDescription {
  std::string name;
  std::string path;
  int line = 0;
};

struct SceneDescription {
  std::vector<SlideDescription> slides;
  std::vector<MusicDescription> music;
};

// A description that cannot be understood; the message names the line.
class DescriptionError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

SceneDescription ParseSceneDescription(std::istream& in);
