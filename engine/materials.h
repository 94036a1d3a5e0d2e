// The materials library: magnet grades, lamination steels and brush grades as data.
//
// The library is a UTF-8 text file (data/materials.ini beside the programs, and the user's copy)
// with three tables, each a "[magnet]", "[steel]" or "[brush]" section: a header line naming the
// columns, then one comma-separated line per material (a field holding a comma or a quote is put
// in double quotes, a quote inside doubled, as CSV has it). Lines starting with '#' and blank
// lines are skipped. A table's lines are exactly what the CSV export of that table holds, so a
// table can be moved to and from a spreadsheet.
//
// A steel's curve is its list of segments in the order of their upper bounds, separated by
// blanks; a segment H = k·B + c (H in A/cm, B in kGs) holds for lower < B <= upper, where lower
// is the bound before it:
//   "upper:k:c"     the line itself (the wide segments of the classic curves)
//   "upper=H:k"     the line through H at upper with slope k (c = H − k·upper, upper as a 32-bit
//                   real, as the classic fine-range segments are anchored)
//   "open:k:c"      the last segment, unbounded above (required, and only last).
// The steel named "general" is the curve of every lamination grade the library does not list.
#pragma once

#include <cmath>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/lamination_tables.h"
#include "engine/motor_design.h"

namespace tessavar {

inline constexpr double kNoValue = std::numeric_limits<double>::quiet_NaN();  // an empty optional column

struct MagnetGrade {
  std::string name;
  MagnetMaterial material = MagnetMaterial::Ferrite;  // the classic's magnet class it is designed as
  double br = 0;                 // Gs, remanence at 20 °C
  double ur = 0;                 // -, recoil permeability (fills ur and the recoil coefficient um)
  double hcb = kNoValue;         // Oe, normal coercivity
  double hcj = 0;                // Oe, intrinsic coercivity at 20 °C
  double brTc = kNoValue;        // %/K, reversible temperature coefficient of Br
  double hcjTc = kNoValue;       // %/K, of Hcj (positive: Hcj falls as the magnet gets colder)
  double density = kNoValue;     // g/cm³
  std::string source;            // where the figures come from
};

struct SteelGrade {
  std::string name;
  std::vector<CurveSegment> curve;  // rising bounds, the last one open
  std::string curveText;            // the curve as written (kept so a save writes it unchanged)
  double loss = kNoValue;           // W/kg, specific iron loss at 1.5 T, 50 Hz
  double density = kNoValue;        // g/cm³
  std::string source;
};

struct BrushGrade {
  std::string name;
  double drop = 0;       // V, contact drop of a brush pair
  double j = 0;          // A/cm², allowed current density in running duty (the rule's yellow limit)
  double jMax = 0;       // A/cm², short-time limit (the rule's red limit)
  std::string source;
};

enum class MaterialKind { Magnet, Steel, Brush };

// "magnet", "steel", "brush": the section names and the words of the listing.
std::string_view KindName(MaterialKind kind);

// The steel whose curve stands for every grade the library does not list.
inline constexpr std::string_view kGeneralSteel = "general";

struct MaterialLibrary {
  std::vector<MagnetGrade> magnets;
  std::vector<SteelGrade> steels;
  std::vector<BrushGrade> brushes;

  const MagnetGrade* FindMagnet(std::string_view name) const;
  const SteelGrade* FindSteel(std::string_view name) const;
  const BrushGrade* FindBrush(std::string_view name) const;
  // The curve of a lamination grade: its own steel, else the general one (empty when neither).
  std::span<const CurveSegment> CurveOf(std::string_view grade) const;
};

struct MaterialsParse {
  std::optional<MaterialLibrary> library;
  std::string error;  // "FILE:LINE: message" (or "FILE: message"); empty when library is set
};

// Parses a library file's text; fileName only names the file in messages. Refused: a missing
// required column, an unknown column, a value that is not a number or out of its range, a curve
// whose bounds or field strengths fall, a name given twice in a table, no "general" steel.
MaterialsParse ParseMaterials(std::string_view text, std::string_view fileName);
MaterialsParse ReadMaterialsFile(const std::string& path);

// The library as a file's text (the shipped file's layout; numbers in their shortest exact form).
std::string MaterialsText(const MaterialLibrary& library);

// One table as CSV (header line, one line per material, LF) and back. Parsing a table checks it as
// the file's section is checked; its messages name "FILE:LINE".
std::string KindCsv(const MaterialLibrary& library, MaterialKind kind);
// Replaces the table of that kind in library by the CSV's rows; the library is unchanged on error.
std::string ReplaceKindFromCsv(MaterialLibrary& library, MaterialKind kind, std::string_view csv,
                               std::string_view fileName);

// One line per material (LF): kind, name, then key=value pairs, tab-separated. Empty optional
// values are left out.
std::string MaterialListing(const MaterialLibrary& library);

// A curve text read and checked (see above); the message says what is wrong when it is refused.
struct CurveParse {
  std::vector<CurveSegment> curve;
  std::string error;
};
CurveParse ParseCurve(std::string_view text);

// A number as the library writes it: the shortest text that reads back to the same double.
std::string MaterialNumberText(double v);

// The columns of a table in the order the file writes them, and whether each is required.
struct MaterialColumn {
  std::string_view name;
  bool required;
  std::string_view caption;  // Chinese, with its unit: the windows' column heading
};
std::span<const MaterialColumn> ColumnsOf(MaterialKind kind);

// One material's fields as texts in column order, and back (checked; empty message when good).
std::vector<std::string> RowTexts(const MaterialLibrary& library, MaterialKind kind, std::size_t index);
std::string SetRowTexts(MaterialLibrary& library, MaterialKind kind, std::size_t index,
                        const std::vector<std::string>& texts);
std::size_t CountOf(const MaterialLibrary& library, MaterialKind kind);

// Whole-library checks a table edit cannot see: names unique in each table, the general steel there.
std::string CheckLibrary(const MaterialLibrary& library);

}  // namespace tessavar
