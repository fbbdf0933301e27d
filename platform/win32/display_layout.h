// The virtual display layout: SCENEWEAVER_DISPLAYS="WxH+X+Y,WxH+X+Y,..." replaces the
// real displays (monitors and Direct3D adapters alike), so that multi-display runs can
// be made headless. Display i of the layout is monitor i and adapter i. The seam itself
// is read by sw::seams::Displays (platform/seams.h).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct DisplayRect {
  int x = 0, y = 0, width = 0, height = 0;
};

// Parses a layout text: one or more "WxH+X+Y" items separated by commas. X and Y take a
// sign of their own ("+-1920" or "-1920"); W and H are 1..32767, X and Y -32768..32767,
// at most 16 items, no blanks. On failure returns nothing and sets *error (if given).
std::optional<std::vector<DisplayRect>> ParseDisplayLayout(std::string_view text,
                                                           std::string* error = nullptr);

