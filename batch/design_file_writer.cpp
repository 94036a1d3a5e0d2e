#include "batch/design_file_writer.h"

#include <string_view>

#include "engine/box_names.h"

namespace tessavar {

namespace {

// Why a text cannot stand as a value; empty when the reader gives it back unchanged.
std::string_view Unwritable(std::string_view text) {
  if (text.find('\n') != std::string_view::npos) return "holds a line end";
  if (!text.empty() && text.back() == '\r') return "ends in a carriage return";
  return {};
}

// The lines after the boxes: what the design holds besides the box texts, one "name=text" line
// each, in this order. A setting that is new to DesignInput is one entry here (and one in the
// reader). always: written also when the text is empty (empty means "nothing chosen" there).
struct SettingLine {
  std::string_view name;
  std::string (*text)(const DesignInput& design);
  bool always;
};

constexpr SettingLine kSettingLines[] = {
    {"CmbCL", [](const DesignInput& d) { return d.grade; }, true},
    {"magnetShape", [](const DesignInput& d) { return std::string(NameOf(d.magnetShape)); }, true},
    {"magnetMaterial", [](const DesignInput& d) { return std::string(NameOf(d.magnetMaterial)); }, true},
    {"slotShape", [](const DesignInput& d) { return std::string(NameOf(d.slotShape)); }, true},
    {"magnetGrade", [](const DesignInput& d) { return d.magnetGrade; }, false},
    {"brushGrade", [](const DesignInput& d) { return d.brushGrade; }, false},
};

}  // namespace

DesignTextResult DesignFileText(const DesignInput& design) {
  std::string out = "# Tessavar design file (UTF-8, one Name=value per line)\n";
  std::string error;
  const auto line = [&](std::string_view name, std::string_view value) {
    if (!error.empty()) return;
    if (std::string_view why = Unwritable(value); !why.empty()) {
      error = "the text of " + std::string(name) + " " + std::string(why) + " and cannot be written";
      return;
    }
    out.append(name).append("=").append(value).append("\n");
  };
  const auto box = [&](std::string_view name) {
    const auto it = design.texts.find(name);
    line(name, it == design.texts.end() ? std::string_view() : std::string_view(it->second));
  };
  for (std::string_view name : kInputBoxNames) box(name);
  for (std::string_view name : kPerformanceBoxNames) box(name);
  for (const SettingLine& setting : kSettingLines) {
    const std::string text = setting.text(design);
    if (setting.always || !text.empty()) line(setting.name, text);
  }
  if (!error.empty()) return {{}, error};
  out += FactorLines(design.calibration);
  // The classic model is the default: a classic design's file stays as it was.
  if (design.model != CalcModel::Classic) out.append("model=").append(ModelName(design.model)).append("\n");
  return {std::move(out), {}};
}

std::string WriteDesignFile(const DesignInput& design, const std::string& path, MessageLanguage language) {
  const DesignTextResult text = DesignFileText(design);
  if (!text.error.empty()) return path + ": " + text.error;
  return WriteFileAtomically(path, text.text, ExistingFile::Replace, language).value_or(std::string());
}

}  // namespace tessavar
