// The scene classes the composer can build, each with the few settings it knows. A
// setting names one field of the class and takes its value as the document holds it (raw
// parameter values), except where the list in scene_classes.cpp says otherwise.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "tools/scenecomposer/scene_description.h"

class DS_2D_Light;
class DS_ABObj_Constructor;
class DS_DocResManager;

enum class ClassFamily { kLight, kObject, kSound };

// The class a sound block builds.
inline const char* const kSoundClass = "DS_WAV_Constructor";

// A DescriptionError naming the line unless the family has the class.
void CheckClassName(ClassFamily family, const std::string& className, int line);
// A DescriptionError naming the line unless the class of the family has the setting.
void CheckSettingKey(ClassFamily family, const std::string& className, const std::string& key, int line);

// Where the settings' files are read from and the manager that keeps them embedded.
struct BuildContext {
  std::filesystem::path baseDir;
  DS_DocResManager& manager;
};

// The class of the block with its settings applied in order. A value that does not suit
// its setting, or a file that cannot be read, is a DescriptionError naming the line.
std::unique_ptr<DS_2D_Light> BuildLight(const ClassBlock& block, BuildContext& context);
std::unique_ptr<DS_ABObj_Constructor> BuildObject(const ClassBlock& block, BuildContext& context);
std::unique_ptr<DS_ABObj_Constructor> BuildSound(const ClassBlock& block, BuildContext& context);

// The bytes of a file of the description; a DescriptionError when it cannot be read or is
// empty.
std::vector<std::uint8_t> ReadDescriptionFile(const std::filesystem::path& path);
