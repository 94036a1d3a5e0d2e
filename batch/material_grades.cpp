/*
 * Applies named grades from a materials library to a design. ApplyGrades needs a library, applies
 * the magnet grade's figures to the box texts, then the brush grade's drop, and adjusts the rule
 * settings through ApplyGradeRules only when every named grade was found. ShippedMaterialsPath
 * picks the library file to load.
 */
#include "batch/material_grades.h"

#include <cmath>
#include <filesystem>

#include "common/numeric_text.h"

namespace tessavar {

namespace {

// The id of the design rule whose limits a brush grade replaces.
constexpr std::string_view kBrushRule = "brush.current_density";

std::size_t RuleIndex(std::string_view id) {
  const auto& rules = DesignRules();
  for (std::size_t i = 0; i < rules.size(); ++i) {
    if (rules[i].id == id) return i;
  }
  return rules.size();
}

}  // namespace

std::string ShippedMaterialsPath() {
  namespace fs = std::filesystem;
  std::error_code ec;
  // When the symlink cannot be read, the current directory is searched instead of the program's
  // folder.
  const fs::path self = fs::read_symlink("/proc/self/exe", ec);
  const fs::path folder = ec ? fs::current_path(ec) : self.parent_path();
  const fs::path beside = folder / "materials.ini";
  if (fs::exists(beside, ec)) return beside.string();
  const fs::path installed = (folder / ".." / "share" / "tessavar" / "materials.ini").lexically_normal();
  if (fs::exists(installed, ec)) return installed.string();
  return beside.string();
}

std::string ApplyMagnetGrade(DesignInput& design, std::string_view name, const MaterialLibrary& library) {
  const MagnetGrade* g = library.FindMagnet(name);
  if (!g) return "magnet grade \"" + std::string(name) + "\" is not in the materials library";
  design.magnetGrade = std::string(name);
  design.texts.insert_or_assign("TxtBr", MaterialNumberText(g->br));
  design.texts.insert_or_assign("TxtUr", MaterialNumberText(g->ur));
  design.texts.insert_or_assign("TxtUm", MaterialNumberText(g->ur));
  design.magnetMaterial = g->material;
  return {};
}

std::string ApplyBrushGrade(DesignInput& design, std::string_view name, const MaterialLibrary& library) {
  const BrushGrade* g = library.FindBrush(name);
  if (!g) return "brush grade \"" + std::string(name) + "\" is not in the materials library";
  design.brushGrade = std::string(name);
  // The brush drop box reads as 0 when the engine would put its own default there.
  const auto it = design.texts.find("Txtujb");
  // A missing box counts as 0. Text that gives no number leaves given empty, so the box is kept.
  // For example, "0" is replaced by the grade's drop and "1.5" is kept.
  const std::optional<double> given = it == design.texts.end() ? std::optional<double>(0) : ValOf(it->second);
  if (given && *given == 0) design.texts.insert_or_assign("Txtujb", MaterialNumberText(g->drop));
  return {};
}

std::string ApplyGrades(DesignInput& design, RuleSettings& rules) {
  if (design.magnetGrade.empty() && design.brushGrade.empty()) return {};
  if (!design.materials) return "grades are named but no materials library is given";
  if (!design.magnetGrade.empty()) {
    // The name is copied first because ApplyMagnetGrade assigns design.magnetGrade from it. A
    // magnet grade already applied stays applied when the brush grade then fails.
    if (auto e = ApplyMagnetGrade(design, std::string(design.magnetGrade), *design.materials); !e.empty()) return e;
  }
  if (!design.brushGrade.empty()) {
    if (auto e = ApplyBrushGrade(design, std::string(design.brushGrade), *design.materials); !e.empty()) return e;
  }
  ApplyGradeRules(design, rules);
  return {};
}

void ApplyGradeRules(const DesignInput& design, RuleSettings& rules) {
  if (!design.materials) return;
  if (const MagnetGrade* g = design.materials->FindMagnet(design.magnetGrade); g && !design.magnetGrade.empty()) {
    // A grade without a temperature coefficient keeps its Hcj at every temperature.
    rules.magnetGrade = MagnetCoercivity{g->hcj, std::isnan(g->hcjTc) ? 0.0 : g->hcjTc};
  }
  if (const BrushGrade* g = design.materials->FindBrush(design.brushGrade); g && !design.brushGrade.empty()) {
    if (const std::size_t i = RuleIndex(kBrushRule); i < rules.limits.size()) rules.limits[i] = {g->j, g->jMax};
  }
}

}  // namespace tessavar
