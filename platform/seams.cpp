/*
 * Reads each SCENEWEAVER_* environment variable through its own function-local Seam, which looks
 * the variable up on every call but parses it only when its text differs from the last text seen.
 * Each accessor pairs the variable's name with a parser that turns the text into the accessor's
 * type, and an unset variable gives a default-built value. A mutex in every Seam makes the lookup
 * and any reparse happen as one step across threads.
 */
#include "platform/seams.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>

#include "platform/log.h"

namespace sw::seams {

namespace {

// One variable and what its text was parsed into; parsed again only when the text
// changes. The module and resource readers may ask from more than one thread.
template <class T>
class Seam {
 public:
  using Parser = T (*)(const std::string& text);
  Seam(const char* name, Parser parse) : name_(name), parse_(parse) {}

  // Unset and set-to-empty stay distinct, since only text that is present gets wrapped in the
  // optional.
  T Get() {
    std::lock_guard lock(mutex_);
    const char* now = std::getenv(name_);
    std::optional<std::string> text = now ? std::optional<std::string>(now) : std::nullopt;
    // The first call always parses, even when the variable is unset. Later calls reparse only when
    // the text changed, for example when it is set to "5" after being unset, so a parser's warning
    // is logged once per distinct text.
    if (!read_ || text != text_) {
      text_ = std::move(text);
      value_ = text_ ? parse_(*text_) : T{};
      read_ = true;
    }
    return value_;
  }

 private:
  const char* name_;
  Parser parse_;
  std::mutex mutex_;
  bool read_ = false;
  std::optional<std::string> text_;
  T value_{};
};

std::optional<std::string> NonEmpty(const std::string& text) {
  if (text.empty()) return std::nullopt;
  return text;
}

std::optional<std::string> AsIs(const std::string& text) { return text; }

// There is no error check: "12x" gives 12, and text with no number gives 0, both as a set value.
std::optional<unsigned long> ParseFrames(const std::string& text) { return std::strtoul(text.c_str(), nullptr, 10); }

// Zero, negative and unreadable text (for which strtod gives 0) all count as unset.
std::optional<double> ParseClockStep(const std::string& text) {
  const double seconds = std::strtod(text.c_str(), nullptr);
  if (seconds > 0) return seconds;
  return std::nullopt;
}

// Empty text is unset without a warning. Malformed text is warned about with the layout parser's
// error and then also counts as unset.
std::optional<std::vector<DisplayRect>> ParseDisplays(const std::string& text) {
  if (text.empty()) return std::nullopt;
  std::string error;
  auto layout = ParseDisplayLayout(text, &error);
  if (!layout) Log(LogLevel::kWarning, "%s ignored: %s", kDisplays, error.c_str());
  return layout;
}

// Both numbers are needed, as in "30:2". Anything else, empty text included, is warned about and
// counts as unset.
std::optional<DeviceLoss> ParseDeviceLost(const std::string& text) {
  DeviceLoss loss;
  if (std::sscanf(text.c_str(), "%u:%u", &loss.frame, &loss.count) == 2) return loss;
  Log(LogLevel::kWarning, "%s: expected <frame>:<count>, got %s", kDeviceLost, text.c_str());
  return std::nullopt;
}

// Splits on ':' and drops empty pieces: "a::b:" gives {"a", "b"}, and empty text gives no folders.
std::vector<std::string> ParseModules(const std::string& list) {
  std::vector<std::string> dirs;
  std::size_t start = 0;
  while (start <= list.size()) {
    std::size_t end = list.find(':', start);
    if (end == std::string::npos) end = list.size();
    if (end > start) dirs.push_back(list.substr(start, end - start));
    start = end + 1;
  }
  return dirs;
}

}  // namespace

std::optional<std::string> CaptureDir() {
  static Seam<std::optional<std::string>> seam(kCapture, &NonEmpty);
  return seam.Get();
}

std::optional<unsigned long> CaptureFrameLimit() {
  static Seam<std::optional<unsigned long>> seam(kCaptureFrames, &ParseFrames);
  return seam.Get();
}

std::optional<unsigned long> FrameLimit() {
  static Seam<std::optional<unsigned long>> seam(kFrames, &ParseFrames);
  return seam.Get();
}

std::optional<double> ClockStep() {
  static Seam<std::optional<double>> seam(kClockStep, &ParseClockStep);
  return seam.Get();
}

std::optional<std::vector<DisplayRect>> Displays() {
  static Seam<std::optional<std::vector<DisplayRect>>> seam(kDisplays, &ParseDisplays);
  return seam.Get();
}

bool StatsReport() {
  // Only the exact text "1" turns the report on; "true" or "01" do not.
  static Seam<bool> seam(kStats, [](const std::string& text) { return text == "1"; });
  return seam.Get();
}

std::optional<DeviceLoss> DeviceLost() {
  static Seam<std::optional<DeviceLoss>> seam(kDeviceLost, &ParseDeviceLost);
  return seam.Get();
}

std::optional<std::string> ResourceOverlayDir() {
  static Seam<std::optional<std::string>> seam(kResources, &NonEmpty);
  return seam.Get();
}

std::vector<std::string> ModuleDirectories() {
  static Seam<std::vector<std::string>> seam(kModules, &ParseModules);
  return seam.Get();
}

std::optional<std::string> AudioSink() {
  static Seam<std::optional<std::string>> seam(kAudioSink, &NonEmpty);
  return seam.Get();
}

std::optional<std::string> MessageBoxLog() {
  static Seam<std::optional<std::string>> seam(kMessageBoxLog, &NonEmpty);
  return seam.Get();
}

std::optional<std::string> DialogScript() {
  // Unlike NonEmpty, an empty value stays set, as an empty script.
  static Seam<std::optional<std::string>> seam(kDialogs, &AsIs);
  return seam.Get();
}

}  // namespace sw::seams
