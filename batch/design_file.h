// Design files for the batch command: UTF-8 text, one Name=value per line.
//
// A name is a box of the input window or of the performance window (TxtUn, Txtujb …), CmbCL (the
// grade text; empty = nothing selected) or one of the option groups magnetShape, magnetMaterial,
// slotShape. A name not given keeps the window's initial text; a name given twice counts with its
// last value. Blank lines, lines of white space and lines starting with '#' are skipped. The value
// is everything after the first '=' as it stands, only a trailing CR dropped. A byte-order mark
// first is skipped; a text that is not UTF-8 is refused with the first line holding a bad byte.
// Lines "cal.NAME=value" carry the calibration factors (phi, ct, r, ujb, p0); a design without them
// runs uncalibrated. A factor given on two lines is refused naming both (unlike a box, whose last
// line counts): two fits pasted into one file are a mistake, not an update. A line "model=consistent"
// runs the consistent model; "model=classic" or no line the classic one. Lines "magnetGrade=NAME"
// and "brushGrade=NAME" name grades of the materials library (batch/material_grades.h applies them);
// blanks around the name are dropped.
#pragma once

#include <array>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/calc_model.h"
#include "engine/calibration.h"
#include "engine/materials.h"
#include "engine/motor_design.h"

namespace tessavar {

// What the two design windows would hold before "下一步(&N)" is pressed.
struct DesignInput {
  DesignInput();  // the windows' initial texts; Arc, Ferrite, Pear; grade "DR510-50"

  std::map<std::string, std::string, std::less<>> texts;
  MagnetShape magnetShape = MagnetShape::Arc;
  MagnetMaterial magnetMaterial = MagnetMaterial::Ferrite;
  SlotShape slotShape = SlotShape::Pear;
  std::string grade = "DR510-50";
  CalibrationFactors calibration;  // "cal.*" lines
  // Where each factor came from, "FILE:LINE" (a cal. line of the design, or of a --factors file that
  // replaced them); empty: not given.
  std::array<std::string, kFactorCount> calibrationOrigin;
  std::string magnetGrade;         // "magnetGrade=" line: a magnet grade of the materials library; "" none
  std::string brushGrade;          // "brushGrade=" line: a brush grade of the materials library; "" none
  // The library the lamination curves of a run come from (and the grades, see batch/material_grades.h);
  // none: the classic curves built into the engine.
  std::shared_ptr<const MaterialLibrary> materials;
  CalcModel model = CalcModel::Classic;  // the "model" line
};

struct DesignParse {
  std::optional<DesignInput> design;
  std::string error;  // "FILE:LINE: message" (or "FILE: message"); empty when design is set
};

// Whether name is a box name a design file may give (not the options nor CmbCL).
bool IsDesignBoxName(std::string_view name);

// Parses the text of a design file; fileName only names the file in messages.
DesignParse ParseDesignText(std::string_view text, std::string_view fileName);

// Copies into to what a design holds besides what the design windows show (the calibration
// factors), so that a design opened in the windows and saved from them keeps it. A new such part
// of DesignInput is one line in this function.
void KeepWhatTheWindowsDoNotShow(const DesignInput& from, DesignInput& to);

// Reads and parses a file; a missing file, a folder or an unreadable file is an error as well.
DesignParse ReadDesignFile(const std::string& path);

}  // namespace tessavar
