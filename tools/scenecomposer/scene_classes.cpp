#include "tools/scenecomposer/scene_classes.h"

#include <charconv>
#include <cmath>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <sstream>

#include "document/DS_DocResManager.h"
#include "document/DS_FileLink3.h"
#include "document/DS_ImageFileLink.h"
#include "document/DocResource.h"
#include "objects/models/DS_3D_in_2D_array_Constructor.h"
#include "objects/particles/DS_BirdConstructor.h"
#include "objects/models/DS_ButterflyConstructor.h"
#include "objects/models/DS_ClockConstructor.h"
#include "objects/particles/DS_FogConstructor.h"
#include "objects/particles/DS_GodRayConstructor.h"
#include "objects/particles/DS_RainConstructor.h"
#include "objects/particles/DS_SparkleConstructor.h"
#include "objects/screenfx/DS_WaterFX.h"
#include "platform/win32/text.h"
#include "slides/DS_2D_Light.h"
#include "slides/DS_FlameLight.h"
#include "slides/DS_GlassBallLight.h"
#include "slides/DS_MatrixCodeLight.h"
#include "slides/DS_WaterRingLight.h"
#include "slides/FakeLake2D.h"
#include "sound/DS_WAV_Constructor.h"

namespace {

std::string LinePrefix(int line) { return "line " + std::to_string(line) + ": "; }

// The value of one setting line, read in the form its setting wants.
class Value {
 public:
  Value(const Setting& setting, BuildContext& context) : setting_(setting), context_(context) {}

  std::vector<std::string> Words(std::size_t n) const {
    std::istringstream in(setting_.value);
    std::vector<std::string> words;
    for (std::string w; in >> w;) words.push_back(w);
    if (words.size() != n) Fail("takes " + std::to_string(n) + (n == 1 ? " value" : " values"));
    return words;
  }
  template <class T>
  T Parse(const std::string& word) const {
    T value{};
    const auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), value);
    if (ec != std::errc() || end != word.data() + word.size() || !IsFinite(value))
      Fail("\"" + word + "\" is not " + Kind<T>());
    return value;
  }
  template <class T>
  std::vector<T> Numbers(std::size_t n) const {
    std::vector<T> values;
    for (const std::string& w : Words(n)) values.push_back(Parse<T>(w));
    return values;
  }
  unsigned int U() const { return Numbers<unsigned int>(1)[0]; }
  int I() const { return Numbers<int>(1)[0]; }
  float F() const { return Numbers<float>(1)[0]; }
  // "#RRGGBB" as a colour parameter holds it: red in the low byte.
  ULONG Colour() const { return ColourOf(Words(1)[0]); }
  ULONG ColourOf(const std::string& w) const {
    if (w.size() != 7 || w[0] != '#') Fail("\"" + w + "\" is not a colour #RRGGBB");
    unsigned int rgb = 0;
    const auto [end, ec] = std::from_chars(w.data() + 1, w.data() + w.size(), rgb, 16);
    if (ec != std::errc() || end != w.data() + w.size())
      Fail("\"" + w + "\" is not a colour #RRGGBB");
    return ((rgb >> 16) & 0xFFu) | (rgb & 0xFF00u) | ((rgb & 0xFFu) << 16);
  }
  // The file, embedded in the document under its file name.
  DocResource Record() const {
    const std::filesystem::path path = context_.baseDir / setting_.value;
    std::vector<std::uint8_t> bytes;
    try {
      bytes = ReadDescriptionFile(path);
    } catch (const DescriptionError& error) {
      Fail(error.what());
    }
    DocResource record(Utf8ToUtf16(path.filename().string()));
    record.SetData(bytes.size(), bytes.data());
    return record;
  }
  // The file as a record that an object holds itself (a mesh or texture of the leaves):
  // its module is the file's source path, which names no loadable module, so the record's
  // own bytes are used.
  DocResource HeldRecord() const {
    std::u16string source = Utf8ToUtf16(setting_.value);
    for (char16_t& c : source)
      if (c == u'/') c = u'\\';
    DocResource record(0, source);
    const DocResource file = Record();
    record.SetName(file.name);
    record.SetData(file.size(), file.data.data());
    return record;
  }
  // A link to the embedded file; a file named twice is kept once.
  DS_FileLink3 File() const {
    const DocResource record = Record();
    const DS_FileLink3 link(record);
    auto& records = context_.manager.maps().allRecords[link.GetKey()];
    if (records.empty()) records.push_back(record);
    return link;
  }
  DS_ImageFileLink Picture() const { return DS_ImageFileLink(File()); }
  // The picture kept in the document under a screen effect's mask key, where the effect's
  // render object finds it as its mask: the effect then falls where the mask is opaque.
  void Mask(const GuidKey& key) const {
    const DocResource file = Record();
    DocBlob& blob = context_.manager.maps().guidBlobs[key];
    blob.name = file.name;
    blob.data = file.data;
  }

 private:
  template <class T>
  static bool IsFinite(T value) {
    if constexpr (std::is_floating_point_v<T>) return std::isfinite(value);
    return true;
  }
  template <class T>
  static const char* Kind() {
    if constexpr (std::is_floating_point_v<T>) return "a number";
    if constexpr (std::is_signed_v<T>) return "a whole number";
    return "a whole number of 0 or more";
  }
  [[noreturn]] void Fail(const std::string& what) const {
    throw DescriptionError(LinePrefix(setting_.line) + setting_.key + ": " + what);
  }
  const Setting& setting_;
  BuildContext& context_;
};

template <class B>
struct ClassEntry {
  std::function<std::unique_ptr<B>()> make;
  std::map<std::string, std::function<void(B&, const Value&)>> keys;
};

template <class B>
using ClassTable = std::map<std::string, ClassEntry<B>>;

// Adds class T of family B with its settings; a setting is (key, void(T&, const Value&)).
template <class T, class B>
struct Adder {
  ClassEntry<B>& entry;
  template <class F>
  Adder& Key(const std::string& key, F set) {
    entry.keys[key] = [set](B& object, const Value& v) { set(static_cast<T&>(object), v); };
    return *this;
  }
};
template <class T, class B>
Adder<T, B> AddClass(ClassTable<B>& table, const std::string& name) {
  ClassEntry<B>& entry = table[name];
  entry.make = [] { return std::make_unique<T>(); };
  return Adder<T, B>{entry};
}

// The rectangle of a view object as percentages of the view: left top right bottom.
template <class T, class B>
void ViewKeys(Adder<T, B>& add) {
  add.Key("area", [](T& o, const Value& v) {
    const auto p = v.template Numbers<float>(4);
    o.relLeft = p[0] / 100.0f;
    o.relTop = p[1] / 100.0f;
    o.relRight = p[2] / 100.0f;
    o.relBottom = p[3] / 100.0f;
    o.UpdatePixelRect();
  });
}

// What every particle system shares.
template <class T, class B>
void SpriteKeys(Adder<T, B>& add) {
  ViewKeys(add);
  add.Key("count", [](T& o, const Value& v) { o.count.Set(v.U()); })
      .Key("size", [](T& o, const Value& v) { o.size.Set(v.U()); })
      .Key("transparency", [](T& o, const Value& v) { o.transparency.Set(v.U()); })
      .Key("additive", [](T& o, const Value& v) { o.blendMode.Set(v.I()); })
      .Key("colour", [](T& o, const Value& v) { o.colour.Set(v.Colour()); })
      .Key("picture", [](T& o, const Value& v) { o.picture = v.Picture(); })
      // atlas frames across the picture and frames per unit of local time
      .Key("frames", [](T& o, const Value& v) {
        const auto w = v.Words(2);
        o.atlas = true;
        o.atlasFrameCount = v.template Parse<unsigned int>(w[0]);
        o.atlasFrameRate = v.template Parse<float>(w[1]);
      })
      // fade phase: rate, lowest, highest
      .Key("phase", [](T& o, const Value& v) {
        const auto p = v.template Numbers<float>(3);
        o.phaseRate = p[0];
        o.phaseMin = p[1];
        o.phaseMax = p[2];
      });
}

// Largest speeds in x and y of drifting kinds.
template <class T, class B>
void DriftKeys(Adder<T, B>& add) {
  add.Key("drift", [](T& o, const Value& v) {
    const auto d = v.template Numbers<float>(2);
    o.maxSpeedX = d[0];
    o.maxSpeedY = d[1];
  });
}

const ClassTable<DS_2D_Light>& Lights() {
  static const ClassTable<DS_2D_Light> table = [] {
    ClassTable<DS_2D_Light> t;
    AddClass<DS_2D_Light>(t, "DS_2D_Light");
    AddClass<DS_FlameLight>(t, "DS_FlameLight")
        .Key("strength", [](DS_FlameLight& o, const Value& v) { o.flameEffect.strength.Set(v.U()); });
    AddClass<FakeLake2D>(t, "FakeLake2D")
        .Key("horizon", [](FakeLake2D& o, const Value& v) { o.horizon.Set(v.U()); })
        .Key("colour", [](FakeLake2D& o, const Value& v) { o.lakeColour.Set(v.Colour()); });
    AddClass<DS_WaterRingLight>(t, "DS_WaterRingLight")
        .Key("drops", [](DS_WaterRingLight& o, const Value& v) { o.dropRate.Set(v.U()); });
    AddClass<DS_GlassBallLight>(t, "DS_GlassBallLight")
        .Key("size", [](DS_GlassBallLight& o, const Value& v) { o.ballSize.Set(v.U()); })
        .Key("gradient", [](DS_GlassBallLight& o, const Value& v) {
          const auto w = v.Words(2);
          o.gradientColour1.Set(v.ColourOf(w[0]));
          o.gradientColour2.Set(v.ColourOf(w[1]));
        });
    AddClass<DS_MatrixCodeLight>(t, "DS_MatrixCodeLight")
        .Key("cell", [](DS_MatrixCodeLight& o, const Value& v) { o.cellSize.Set(v.U()); })
        .Key("glyphs", [](DS_MatrixCodeLight& o, const Value& v) { o.glyphColour.Set(v.Colour()); })
        .Key("heads", [](DS_MatrixCodeLight& o, const Value& v) { o.headColour.Set(v.Colour()); });
    return t;
  }();
  return table;
}

const ClassTable<DS_ABObj_Constructor>& Objects() {
  static const ClassTable<DS_ABObj_Constructor> table = [] {
    ClassTable<DS_ABObj_Constructor> t;
    auto sparkles = AddClass<DS_SparkleConstructor>(t, "DS_SparkleConstructor");
    SpriteKeys(sparkles);
    auto fog = AddClass<DS_FogConstructor>(t, "DS_FogConstructor");
    SpriteKeys(fog);
    DriftKeys(fog);
    auto rays = AddClass<DS_GodRayConstructor>(t, "DS_GodRayConstructor");
    SpriteKeys(rays);
    rays.Key("angle", [](DS_GodRayConstructor& o, const Value& v) { o.angle.Set(v.U()); });
    auto birds = AddClass<DS_BirdConstructor>(t, "DS_BirdConstructor");
    SpriteKeys(birds);
    DriftKeys(birds);
    auto rain = AddClass<DS_RainConstructor>(t, "DS_RainConstructor");
    SpriteKeys(rain);
    AddClass<DS_3D_in_2D_array_Constructor>(t, "DS_3D_in_2D_array_Constructor")
        .Key("count", [](DS_3D_in_2D_array_Constructor& o, const Value& v) { o.count.Set(v.U()); })
        .Key("mesh", [](DS_3D_in_2D_array_Constructor& o, const Value& v) { o.mesh = v.HeldRecord(); })
        .Key("texture", [](DS_3D_in_2D_array_Constructor& o, const Value& v) { o.texture = v.HeldRecord(); })
        .Key("size", [](DS_3D_in_2D_array_Constructor& o, const Value& v) { o.drift.size.Set(v.U()); })
        .Key("speed", [](DS_3D_in_2D_array_Constructor& o, const Value& v) { o.drift.speed.Set(v.U()); })
        .Key("sway", [](DS_3D_in_2D_array_Constructor& o, const Value& v) { o.drift.sway.Set(v.U()); })
        .Key("turns", [](DS_3D_in_2D_array_Constructor& o, const Value& v) { o.drift.turnRate.Set(v.U()); })
        .Key("spin", [](DS_3D_in_2D_array_Constructor& o, const Value& v) { o.drift.spin.Set(v.U()); })
        .Key("direction", [](DS_3D_in_2D_array_Constructor& o, const Value& v) { o.drift.SetDirection(v.U()); });
    // Butterflies: size in percent of the model's own.
    auto butterflies = AddClass<DS_ButterflyConstructor>(t, "DS_ButterflyConstructor");
    ViewKeys(butterflies);
    butterflies.Key("count", [](DS_ButterflyConstructor& o, const Value& v) { o.count.Set(v.U()); })
        .Key("size", [](DS_ButterflyConstructor& o, const Value& v) { o.size.Set(v.U()); })
        .Key("wings", [](DS_ButterflyConstructor& o, const Value& v) { o.texture = v.Picture(); });
    // The clock: its diameter and centre in view pixels.
    AddClass<DS_ClockConstructor>(t, "DS_ClockConstructor")
        .Key("size", [](DS_ClockConstructor& o, const Value& v) { o.size.Set(v.U()); })
        .Key("centre", [](DS_ClockConstructor& o, const Value& v) {
          const auto c = v.Numbers<int>(2);
          o.placement.extraA.Set(c[0]);
          o.placement.extraB.Set(c[1]);
        });
    AddClass<DS_WaterFX>(t, "DS_WaterFX")
        .Key("angle", [](DS_WaterFX& o, const Value& v) { o.angle.Set(v.U()); })
        .Key("mask", [](DS_WaterFX& o, const Value& v) { v.Mask(o.maskKey); });
    return t;
  }();
  return table;
}

const ClassTable<DS_ABObj_Constructor>& Sounds() {
  static const ClassTable<DS_ABObj_Constructor> table = [] {
    ClassTable<DS_ABObj_Constructor> t;
    AddClass<DS_WAV_Constructor>(t, kSoundClass)
        .Key("file", [](DS_WAV_Constructor& o, const Value& v) { o.file = v.File(); })
        .Key("volume", [](DS_WAV_Constructor& o, const Value& v) { o.volume.Set(v.U()); })
        .Key("balance", [](DS_WAV_Constructor& o, const Value& v) { o.balance.Set(v.U()); })
        // 0 loops while the slide shows; otherwise single plays at random pauses
        .Key("mode", [](DS_WAV_Constructor& o, const Value& v) { o.mode.Set(v.U()); })
        // shortest and longest pause, seconds
        .Key("interval", [](DS_WAV_Constructor& o, const Value& v) {
          const auto i = v.Numbers<unsigned int>(2);
          o.minInterval.Set(i[0]);
          o.maxInterval.Set(i[1]);
        });
    return t;
  }();
  return table;
}

const char* FamilyWord(ClassFamily family) {
  switch (family) {
    case ClassFamily::kLight: return "light";
    case ClassFamily::kObject: return "object";
    case ClassFamily::kSound: return "sound";
  }
  return "";
}

template <class B>
const ClassEntry<B>* Find(const ClassTable<B>& table, const std::string& name) {
  auto it = table.find(name);
  return it == table.end() ? nullptr : &it->second;
}

template <class B>
bool HasKey(const ClassTable<B>& table, const std::string& name, const std::string& key) {
  const ClassEntry<B>* entry = Find(table, name);
  return entry && entry->keys.count(key) != 0;
}

template <class B>
std::unique_ptr<B> Build(const ClassTable<B>& table, ClassFamily family, const ClassBlock& block,
                         BuildContext& context) {
  CheckClassName(family, block.className, block.line);
  const ClassEntry<B>& entry = *Find(table, block.className);
  std::unique_ptr<B> object = entry.make();
  for (const Setting& setting : block.settings) {
    CheckSettingKey(family, block.className, setting.key, setting.line);
    entry.keys.at(setting.key)(*object, Value(setting, context));
  }
  return object;
}

}  // namespace

void CheckClassName(ClassFamily family, const std::string& className, int line) {
  const bool known = family == ClassFamily::kLight    ? Find(Lights(), className) != nullptr
                     : family == ClassFamily::kObject ? Find(Objects(), className) != nullptr
                                                      : Find(Sounds(), className) != nullptr;
  if (!known) throw DescriptionError(LinePrefix(line) + "unknown " + FamilyWord(family) + " class \"" + className + "\"");
}

void CheckSettingKey(ClassFamily family, const std::string& className, const std::string& key, int line) {
  const bool known = family == ClassFamily::kLight    ? HasKey(Lights(), className, key)
                     : family == ClassFamily::kObject ? HasKey(Objects(), className, key)
                                                      : HasKey(Sounds(), className, key);
  if (!known) throw DescriptionError(LinePrefix(line) + className + " has no setting \"" + key + "\"");
}

std::unique_ptr<DS_2D_Light> BuildLight(const ClassBlock& block, BuildContext& context) {
  return Build(Lights(), ClassFamily::kLight, block, context);
}

std::unique_ptr<DS_ABObj_Constructor> BuildObject(const ClassBlock& block, BuildContext& context) {
  return Build(Objects(), ClassFamily::kObject, block, context);
}

std::unique_ptr<DS_ABObj_Constructor> BuildSound(const ClassBlock& block, BuildContext& context) {
  return Build(Sounds(), ClassFamily::kSound, block, context);
}

std::vector<std::uint8_t> ReadDescriptionFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw DescriptionError("cannot read " + path.string());
  std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (bytes.empty()) throw DescriptionError(path.string() + " is empty");
  return bytes;
}
