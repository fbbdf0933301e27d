/*
 * Turns the line-based scene description into a SceneDescription and throws a DescriptionError
 * naming the line at the first line it cannot accept. ParseSceneDescription splits each line into
 * a keyword and its trimmed rest. It keeps a pointer to the open light, object or sound block, and
 * after one of those any keyword other than slide, light, object, sound or music becomes a setting
 * of that block. Class names and setting keys are checked by scene_classes, and counts and times
 * go through Number and Numbers.
 */
#include "tools/scenecomposer/scene_description.h"

#include <charconv>
#include <sstream>

#include "tools/scenecomposer/scene_classes.h"

namespace {

// Strips spaces, tabs and carriage returns from both ends, so " a b\r" gives "a b"; a line of only
// those characters gives an empty string.
std::string Trim(const std::string& s) {
  const auto b = s.find_first_not_of(" \t\r");
  if (b == std::string::npos) return {};
  return s.substr(b, s.find_last_not_of(" \t\r") - b + 1);
}

// Accepts only a whole decimal word that fits in uint32. from_chars fails on a sign or on
// overflow, and the end check rejects trailing text such as "10s".
std::uint32_t Number(const std::string& word, int line) {
  std::uint32_t value = 0;
  const auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), value);
  if (ec != std::errc() || end != word.data() + word.size())
    throw DescriptionError("line " + std::to_string(line) + ": \"" + word + "\" is not a whole number of 0 or more");
  return value;
}

// The rest of the line as exactly n numbers.
std::vector<std::uint32_t> Numbers(const std::string& rest, std::size_t n, const std::string& keyword, int line) {
  std::istringstream words(rest);
  std::vector<std::uint32_t> values;
  // Every word is parsed before the count is checked, so a bad word is reported ahead of a wrong
  // count.
  for (std::string word; words >> word;) values.push_back(Number(word, line));
  if (values.size() != n)
    throw DescriptionError("line " + std::to_string(line) + ": " + keyword + " takes " + std::to_string(n) +
                           " numbers");
  return values;
}

}  // namespace

SceneDescription ParseSceneDescription(std::istream& in) {
  SceneDescription scene;
  ClassBlock* block = nullptr;  // the light, object or sound that settings lines belong to
  ClassFamily blockFamily = ClassFamily::kLight;
  int line = 0;
  for (std::string text; std::getline(in, text);) {
    ++line;
    text = Trim(text);
    // Blank and # lines are skipped but still counted, so error messages give the file's own line
    // numbers.
    if (text.empty() || text[0] == '#') continue;
    const auto space = text.find_first_of(" \t");
    const std::string keyword = text.substr(0, space);
    const std::string rest = space == std::string::npos ? std::string() : Trim(text.substr(space));
    const auto where = [&] { return "line " + std::to_string(line) + ": "; };

    if (keyword == "slide") {
      scene.slides.emplace_back();
      scene.slides.back().name = rest;
      // A new slide closes the open block, so its timing, picture or camera lines belong to the
      // slide again.
      block = nullptr;
    } else if (keyword == "light" || keyword == "object" || keyword == "sound") {
      if (scene.slides.empty()) throw DescriptionError(where() + keyword + " comes before any slide");
      if (rest.empty()) throw DescriptionError(where() + keyword + " needs a " + (keyword == "sound" ? "file" : "class"));
      SlideDescription& slide = scene.slides.back();
      if (keyword == "light") {
        if (!slide.light.className.empty()) throw DescriptionError(where() + "the slide has a light already");
        CheckClassName(ClassFamily::kLight, rest, line);
        slide.light = {rest, line, {}};
        block = &slide.light;
        blockFamily = ClassFamily::kLight;
      } else if (keyword == "object") {
        CheckClassName(ClassFamily::kObject, rest, line);
        slide.objects.push_back({rest, line, {}});
        block = &slide.objects.back();
        blockFamily = ClassFamily::kObject;
      } else {
        // The file named on the sound line becomes the block's first setting under the key "file".
        // The class is always kSoundClass, so no class check is made.
        slide.sounds.push_back({kSoundClass, line, {{"file", rest, line}}});
        block = &slide.sounds.back();
        blockFamily = ClassFamily::kSound;
      }
    } else if (keyword == "music") {
      const auto eq = rest.find('=');
      if (eq == std::string::npos || Trim(rest.substr(eq + 1)).empty())
        throw DescriptionError(where() + "music needs a name, '=' and a file");
      scene.music.push_back({Trim(rest.substr(0, eq)), Trim(rest.substr(eq + 1)), line});
      // Music belongs to the whole scene, so it also closes the open block.
      block = nullptr;
    } else if (block) {
      CheckSettingKey(blockFamily, block->className, keyword, line);
      if (rest.empty()) throw DescriptionError(where() + keyword + " needs a value");
      block->settings.push_back({keyword, rest, line});
    } else if (keyword == "timing" || keyword == "picture" || keyword == "camera") {
      if (scene.slides.empty()) throw DescriptionError(where() + keyword + " comes before any slide");
      SlideDescription& slide = scene.slides.back();
      if (keyword == "timing") {
        // "timing 1 10 1" sets fadeIn 1, hold 10 and fadeOut 1; two or four numbers are an error.
        const auto v = Numbers(rest, 3, keyword, line);
        slide.fadeIn = v[0];
        slide.hold = v[1];
        slide.fadeOut = v[2];
      } else if (keyword == "picture") {
        if (rest.empty()) throw DescriptionError(where() + "picture needs a file");
        slide.picture = rest;
        slide.pictureLine = line;
      } else {
        const auto v = Numbers(rest, 2, keyword, line);
        // Without a camera line the camera stays off, with zoom 120 and speed 50 as defaults.
        slide.camera = true;
        slide.zoom = v[0];
        slide.speed = v[1];
      }
    } else {
      throw DescriptionError(where() + "unknown keyword \"" + keyword + "\"");
    }
  }
  // A description without any slide line, for example one holding only music, is rejected.
  if (scene.slides.empty()) throw DescriptionError("the scene has no slide");
  return scene;
}
