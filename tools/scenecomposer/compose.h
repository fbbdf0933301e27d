// Builds a scene document from a description with the scene classes' own writers.
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

#include "tools/scenecomposer/scene_description.h"

// The document bytes; files are read relative to baseDir. A file that cannot be read
// raises DescriptionError.
std::vector<std::uint8_t> ComposeScene(const SceneDescription& scene, const std::filesystem::path& baseDir);
