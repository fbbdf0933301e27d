// The scene composer's input: a small line-based description of a scene.
//
//   # comment
//   slide Dawn over the hills      a new slide and its display name
//     timing 1 10 1                fade-in, hold and fade-out in whole seconds
//     picture pictures/dawn.png    the background picture, embedded in the document
//     camera 120 50                wandering camera: zoom and speed settings
//   music Morning theme = music/theme.mp3
//
// Paths are relative to the description's own folder. Indentation is free.
#pragma once

#include <cstdint>
#include <istream>
#include <stdexcept>
#include <string>
#include <vector>

struct SlideDescription {
  std::string name;
  std::uint32_t fadeIn = 1, hold = 10, fadeOut = 1;
  std::string picture;  // path of the background picture; empty keeps the default
  bool camera = false;
  std::uint32_t zoom = 120, speed = 50;
};

struct MusicDescription {
  std::string name;
  std::string path;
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
