// Named grades of the materials library applied to a design.
//
// A magnet grade fills the remanence Br, the permeability ur and the recoil coefficient um with the
// grade's figures and chooses its magnet class; the design rules then take the grade's Hcj and its
// temperature coefficient instead of the class's. A brush grade gives the brush drop where the
// design leaves it to the default (the box empty or 0) and the brush current-density rule's limits.
// A design naming no grade is left as it is.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "engine/design_rules.h"
#include "engine/materials.h"
#include "batch/design_file.h"

namespace tessavar {

// The shipped library: "materials.ini" beside the running program, else the installed
// "../share/tessavar/materials.ini"; the first path when neither is there.
std::string ShippedMaterialsPath();

// Sets design.magnetGrade to name and fills its boxes; a message naming the grade when the library
// does not hold it (the design is then unchanged).
std::string ApplyMagnetGrade(DesignInput& design, std::string_view name, const MaterialLibrary& library);
// Sets design.brushGrade to name and fills the brush drop when left to the default.
std::string ApplyBrushGrade(DesignInput& design, std::string_view name, const MaterialLibrary& library);

// Applies the grades the design names from design.materials to the design and to the rule settings.
// The message names an unknown grade (or a grade named with no library given).
std::string ApplyGrades(DesignInput& design, RuleSettings& rules);

// The rule settings a design's grades give (magnet coercivity, brush current-density limits); the
// settings as they are when it names none. Grades the library does not hold change nothing.
void ApplyGradeRules(const DesignInput& design, RuleSettings& rules);

}  // namespace tessavar
