#include "batch/calibrate.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <sstream>

#include "common/atomic_file.h"
#include "common/gbk_text.h"
#include "common/numeric_text.h"
#include "common/utf8.h"
#include "batch/csv.h"
#include "batch/design_run.h"

namespace tessavar {

namespace {

// A measurement file is a few dozen lines; anything far larger is not one.
constexpr std::size_t kMaxMeasurementBytes = 1u << 20;
// Checked row by row in ParseMeasurementsCsv, so the row that would exceed it fails with its line
// number.
constexpr std::size_t kMaxPoints = 10000;

// 1 g·cm = 9.80665e-5 N·m (standard gravity).
constexpr double kGcmPerMilliNm = 1e-3 / 9.80665e-5;

// One accepted spelling of a unit, with its factor to the engine's unit.
struct Unit {
  std::string_view text;
  double toEngine;  // multiply a value in this unit to get the engine's unit
};
struct Column {
  char name;                      // U, T, N, I (upper case)
  std::string_view quantity;      // for messages
  std::string_view engineUnit;
  // Eight slots: a column with fewer spellings leaves the rest value-initialised with empty text,
  // which the header match skips.
  std::array<Unit, 8> units;
};
// Example: a header T [mN·m] scales by kGcmPerMilliNm, so 1 mN·m becomes about 10.197 g·cm.
constexpr std::array<Column, 4> kColumns = {{
    {'U', "电压", "V", {{{"V", 1}, {"mV", 1e-3}}}},
    {'T', "转矩", "g·cm",
     {{{"g·cm", 1}, {"g.cm", 1}, {"g*cm", 1}, {"g＊cm", 1}, {"gcm", 1}, {"mN·m", kGcmPerMilliNm},
       {"mN.m", kGcmPerMilliNm}, {"N·m", 1e3 * kGcmPerMilliNm}}}},
    {'N', "转速", "r/min", {{{"r/min", 1}, {"rpm", 1}, {"转/分", 1}}}},
    {'I', "电流", "A", {{{"A", 1}, {"mA", 1e-3}}}},
}};

// Strips spaces, tabs and CR, so CRLF lines and padded cells compare equal to their bare text.
std::string_view Trim(std::string_view s) {
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
  while (!s.empty() && blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && blank(s.back())) s.remove_suffix(1);
  return s;
}

// "T [g·cm]", "T(g.cm)", "T/g·cm", "T（g·cm）": the letter and the unit between the brackets.
bool SplitHeader(std::string_view cell, char* name, std::string_view* unit) {
  if (cell.empty()) return false;
  // The first byte is the column letter, upper-cased; a letter right after it rejects the cell, so
  // "Torque" is not taken as T.
  const char c = static_cast<char>(std::toupper(static_cast<unsigned char>(cell.front())));
  cell.remove_prefix(1);
  if (!cell.empty() && std::isalpha(static_cast<unsigned char>(cell.front()))) return false;
  cell = Trim(cell);
  // At most one opening mark is dropped from the front and one closing bracket from the back, and
  // they need not match: "T/g·cm" and "T(g·cm]" both give g·cm.
  for (std::string_view open : {"[", "(", "/", "（"}) {
    if (cell.substr(0, open.size()) == open) {
      cell.remove_prefix(open.size());
      break;
    }
  }
  for (std::string_view close : {"]", ")", "）"}) {
    if (cell.size() >= close.size() && cell.substr(cell.size() - close.size()) == close) {
      cell.remove_suffix(close.size());
      break;
    }
  }
  *name = c;
  *unit = Trim(cell);
  return true;
}

// Right-aligned in width characters, as printf's %<width>s pads (never cut).
std::string PadLeft(std::string text, std::size_t width) {
  // Longer text is kept whole, so a wide value pushes the following columns to the right.
  if (text.size() < width) text.insert(0, width - text.size(), ' ');
  return text;
}

// A measurement or factors file read whole, with the messages of the calibration.
std::optional<std::string> ReadSmallFile(const std::string& path, std::size_t limit, std::string* error) {
  // Each failure kind becomes a message prefixed with the path; only None returns the bytes.
  const FileRead file = ReadFileWithLimit(path, limit);
  switch (file.failure) {
    case FileReadFailure::None: return file.bytes;
    case FileReadFailure::CannotOpen: *error = path + ": 无法打开"; break;
    case FileReadFailure::Folder: *error = path + ": 是文件夹，不是文件"; break;
    case FileReadFailure::TooLarge: *error = path + ": 文件太大"; break;
    case FileReadFailure::CannotRead: *error = path + ": 无法读取"; break;
  }
  return std::nullopt;
}

const char* KindName(PointKind k) {
  switch (k) {
    case PointKind::NoLoad: return "no-load";
    case PointKind::Stall: return "stall";
    // Every kind other than NoLoad and Stall prints as load.
    default: return "load";
  }
}

}  // namespace

MeasurementsParse ParseMeasurementsCsv(std::string_view bytes) {
  MeasurementsParse out;
  std::string text;
  // A UTF-8 byte-order mark is dropped before the encoding test.
  if (bytes.substr(0, 3) == "\xEF\xBB\xBF") bytes.remove_prefix(3);
  if (!FirstInvalidUtf8(bytes)) {
    out.encoding = "UTF-8";
    text = std::string(bytes);
  } else {
    // Text that is not valid UTF-8 is decoded as GBK. If the result contains U+FFFD (the UTF-8
    // replacement character), the file is refused.
    text = GbkToUtf8(bytes);
    if (text.find("\xEF\xBF\xBD") != std::string::npos) {
      out.error = "测量文件既不是 UTF-8 也不是 GBK 编码的文本。";
      return out;
    }
    out.encoding = "GBK";
  }
  // Sets the error with its line number and returns out, so each caller can return fail(...)
  // directly.
  const auto fail = [&](std::size_t lineNo, const std::string& message) {
    out.error = "第 " + std::to_string(lineNo) + " 行：" + message;
    return out;
  };

  // The separator is the header's: the first of comma, semicolon and tab found on its line.
  std::string_view firstLine = text;
  // Skips blank lines and '#' lines to reach the header; if there is none, firstLine ends empty
  // and tab is chosen.
  while (true) {
    const std::size_t end = firstLine.find('\n');
    const std::string_view line = Trim(firstLine.substr(0, end));
    if (!line.empty() && line.front() != '#') {
      firstLine = line;
      break;
    }
    if (end == std::string_view::npos) {
      firstLine = {};
      break;
    }
    firstLine.remove_prefix(end + 1);
  }
  // Comma wins over semicolon, and either wins over tab, whatever order they appear in: a header
  // "U;T,n;I" is split on commas.
  const char sep = firstLine.find(',') != std::string_view::npos   ? ','
                   : firstLine.find(';') != std::string_view::npos ? ';'
                                                                   : '\t';
  const CsvRead read = ReadCsvRecords(text, sep);
  if (!read.error.empty()) {
    out.error = read.error;
    return out;
  }

  std::array<int, 4> columnOf{-1, -1, -1, -1};  // position of U, T, n, I in a row
  std::array<double, 4> scale{1, 1, 1, 1};
  std::size_t headerFields = 0;
  bool haveHeader = false;
  std::string assumed;
  Measurements m;
  for (const CsvRow& csvRow : read.rows) {
    const std::size_t lineNo = csvRow.line;
    // A row whose first field starts with '#' is a comment, before or after the header.
    if (Trim(csvRow.fields.front()).substr(0, 1) == "#") continue;
    std::vector<std::string_view> cells;
    for (const std::string& f : csvRow.fields) cells.push_back(Trim(f));
    if (!haveHeader) {
      // Every header cell must name one of the four columns, so an extra or unknown column refuses
      // the file.
      for (std::size_t pos = 0; pos < cells.size(); ++pos) {
        char name = 0;
        std::string_view unit;
        if (!SplitHeader(cells[pos], &name, &unit)) {
          return fail(lineNo, "表头“" + std::string(cells[pos]) + "”不是 U、T、n、I 之一（例如 U [V],T [g·cm],n [r/min],I [A]）。");
        }
        std::size_t c = 0;
        while (c < kColumns.size() && kColumns[c].name != name) ++c;
        if (c == kColumns.size()) {
          return fail(lineNo, "表头“" + std::string(cells[pos]) + "”不是 U、T、n、I 之一（例如 U [V],T [g·cm],n [r/min],I [A]）。");
        }
        // A letter given twice is refused rather than one of the two being kept.
        if (columnOf[c] >= 0) return fail(lineNo, "表头中 " + std::string(1, name) + " 出现了两次。");
        columnOf[c] = static_cast<int>(pos);
        // With no unit, scale stays 1 (the engine's unit) and the assumption is listed in the
        // notice.
        if (unit.empty()) {
          assumed += (assumed.empty() ? "" : "，") + std::string(kColumns[c].quantity) + " 按 " +
                     std::string(kColumns[c].engineUnit);
          continue;
        }
        bool known = false;
        // The unit must equal one spelling exactly: "mA" gives 1e-3, so a cell of 250 becomes 0.25
        // A.
        for (const Unit& u : kColumns[c].units) {
          if (!u.text.empty() && u.text == unit) {
            scale[c] = u.toEngine;
            known = true;
          }
        }
        if (!known) {
          return fail(lineNo, std::string(kColumns[c].quantity) + "的单位“" + std::string(unit) + "”不认识（应为 " +
                                  std::string(kColumns[c].engineUnit) + " 等）。");
        }
      }
      // All four columns must be present; the message shows N as lower-case n, as the header is
      // written.
      for (std::size_t c = 0; c < kColumns.size(); ++c) {
        if (columnOf[c] < 0) {
          return fail(lineNo, "表头缺少 " + std::string(1, kColumns[c].name == 'N' ? 'n' : kColumns[c].name) +
                                  " 列（需要 U、T、n、I 四列）。");
        }
      }
      // Every later data row must have exactly this many fields.
      headerFields = cells.size();
      haveHeader = true;
      continue;
    }
    // A row with more or fewer fields than the header: a decimal comma, a stray separator or a
    // missing value; guessing which would fit numbers that were never measured.
    if (cells.size() != headerFields) {
      return fail(lineNo, "有 " + std::to_string(cells.size()) + " 个字段，表头有 " + std::to_string(headerFields) +
                              " 个（小数点须用“.”；含逗号的值不能拆开）。");
    }
    std::array<double, 4> v{};
    for (std::size_t c = 0; c < kColumns.size(); ++c) {
      // Cells are taken by header position, so the columns may come in any order, and each value
      // is scaled to the engine's unit here.
      const std::string_view cell = cells[static_cast<std::size_t>(columnOf[c])];
      const auto value = ParseStrictNumber(cell);
      if (!value) {
        const bool comma = cell.find(',') != std::string_view::npos;
        return fail(lineNo, std::string(kColumns[c].quantity) + "“" + std::string(cell) + "”不是数字" +
                                (comma ? "（小数点须用“.”）。" : "。"));
      }
      v[c] = *value * scale[c];
    }
    // Checked before the push, so at most kMaxPoints points are kept.
    if (m.points.size() >= kMaxPoints) return fail(lineNo, "测量点太多。");
    // The point carries its CSV line number along with its four scaled values.
    MeasuredPoint p{v[0], v[1], v[2], v[3], static_cast<int>(lineNo)};
    if (std::string why = ImplausibleValue(p); !why.empty()) return fail(lineNo, why);
    m.points.push_back(p);
  }
  // No header means the file had no row that was not a comment.
  if (!haveHeader) {
    out.error = "测量文件是空的：需要表头 U [V],T [g·cm],n [r/min],I [A] 和测量点。";
    return out;
  }
  if (m.points.empty()) {
    out.error = "测量文件只有表头，没有测量点。";
    return out;
  }
  std::string voltages;
  // Voltages to six significant digits, joined with the Chinese enumeration comma, for the notice.
  for (double u : m.Voltages()) voltages += (voltages.empty() ? "" : "、") + GeneralNumber(u, 6);
  out.notice = "读入 " + std::to_string(m.points.size()) + " 个测量点（U = " + voltages + " V，编码 " + out.encoding + "）";
  if (!assumed.empty()) out.notice += "；未注明单位：" + assumed;
  out.notice += "。";
  out.measurements = std::move(m);
  return out;
}

MeasurementsParse ReadMeasurementsFile(const std::string& path) {
  std::string error;
  const auto bytes = ReadSmallFile(path, kMaxMeasurementBytes, &error);
  if (!bytes) {
    MeasurementsParse out;
    out.error = error;
    return out;
  }
  // Parse errors get the path in front; read errors already carry it from ReadSmallFile.
  MeasurementsParse out = ParseMeasurementsCsv(*bytes);
  if (!out.error.empty()) out.error = path + ": " + out.error;
  return out;
}

std::string MeasurementsCsv(const Measurements& m) {
  std::string out = CsvRecord({"U [V]", "T [g·cm]", "n [r/min]", "I [A]"});
  for (const MeasuredPoint& p : m.points) {
    // Values are already in the engine's units, which the fixed header names, so the output reads
    // back with scale 1.
    out += CsvRecord({G9(p.U), G9(p.T), G9(p.n), G9(p.I)});
  }
  return out;
}

FactorsParse ParseFactorsText(std::string_view text, std::string_view fileName) {
  FactorsParse out;
  CalibrationFactors f;
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  std::size_t lineNo = 0;
  while (!text.empty()) {
    ++lineNo;
    const std::size_t end = text.find('\n');
    std::string_view line = Trim(text.substr(0, end));
    // Advances past the line and its newline; the last line may lack one.
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    if (line.empty() || line.front() == '#') continue;
    const std::size_t eq = line.find('=');
    const std::string here = std::string(fileName) + ":" + std::to_string(lineNo);
    std::string message;
    // Every line that is not blank or a comment must start with cal. and contain '='; the factor
    // name lies between the two.
    if (eq == std::string_view::npos || line.substr(0, 4) != "cal.") {
      message = "expected cal.NAME=value";
    } else if (SetFactorText(f, line.substr(4, eq - 4), line.substr(eq + 1), &message)) {
      // A factor's slot in origin is its position in kFactorNames.
      const auto factor = static_cast<std::size_t>(
          std::find(kFactorNames.begin(), kFactorNames.end(), line.substr(4, eq - 4)) - kFactorNames.begin());
      // origin keeps the file:line of the first occurrence; a second occurrence is an error that
      // names both places.
      if (out.origin[factor].empty()) {
        out.origin[factor] = here;
        continue;
      }
      message = std::string(line.substr(0, eq)) + " is given twice (first on " + out.origin[factor] + ")";
    }
    out.error = here + ": " + message;
    // On any error, origin is cleared and factors stay unset, so no part of a bad file is used.
    out.origin = {};
    return out;
  }
  out.factors = f;
  return out;
}

FactorsParse ReadFactorsFile(const std::string& path) {
  std::string error;
  const auto bytes = ReadSmallFile(path, kMaxMeasurementBytes, &error);
  // Read errors leave both factors and origin empty.
  if (!bytes) return FactorsParse{std::nullopt, {}, error};
  return ParseFactorsText(*bytes, path);
}

CalibrationRun RatedConstants(const DesignInput& design, const BatchOptions& options) {
  CalibrationRun run;
  RunOptions classic = RunOptionsOf(options);
  // Chosen torques and pictures are dropped, since only the rated point's constants are needed.
  classic.torques.clear();
  classic.pictures = nullptr;
  classic.factors = CalibrationFactors{};  // the fit starts from the model's formulas without factors
  const RunResult result = RunDesign(design, classic);
  run.reports = result.ReportLines();
  // A run stopped by a report gives exit 2, with its reports but no constants.
  if (!result.completed()) {
    run.exitCode = 2;
    return run;
  }
  run.constants = ModelConstants::Of(result.rated.values, design.model);
  return run;
}

CalibrationRun RunCalibration(const DesignInput& design, const BatchOptions& options, const Measurements& m) {
  CalibrationRun run = RatedConstants(design, options);
  if (run.exitCode != 0) return run;
  run.result = Calibrate(run.constants, m);
  // No factors means the fit refused the points: exit 3, with the reason in result.refusal.
  if (!run.result.factors) run.exitCode = 3;
  return run;
}

std::string CheckDesignFactors(const DesignInput& design, const BatchOptions& options) {
  const CalibrationFactors& f = design.calibration;
  // Returns early when ujb is 0, unless the model is Consistent and ct differs from 1. Only a
  // nonzero ujb needs the rated run's constants; otherwise the bounds are checked with just the
  // model set.
  if (f.ujb == 0 && (design.model != CalcModel::Consistent || f.ct == 1.0)) return {};
  ModelConstants c;
  c.model = design.model;
  if (f.ujb != 0) {
    const CalibrationRun rated = RatedConstants(design, options);
    if (rated.exitCode != 0) return {};  // the run itself will say why it stops
    c = rated.constants;
  }
  std::size_t factor = 0;
  const std::string why = FactorsOutsideBounds(c, f, &factor);
  if (why.empty()) return {};
  // The message is prefixed with the file:line the offending factor came from, when one was
  // recorded.
  const std::string& origin = design.calibrationOrigin[factor];
  return (origin.empty() ? std::string() : origin + ": ") + why;
}

std::string PoorFitWarning(const CalibrationResult& r) {
  if (!r.PoorFit()) return {};
  return "the model does not fit the points (rms " + GeneralNumber(r.rmsPercent, 3) + " % > " +
         GeneralNumber(kPoorFitPercent, 6) +
         " %): check that they were measured on this design (winding, magnet, air gap), that each stall point was "
         "taken cold and quickly, and the columns' units; the factors above describe the points poorly";
}

std::string CalibrationText(const CalibrationResult& r, const Measurements& m) {
  std::string voltages;
  for (double u : m.Voltages()) voltages += (voltages.empty() ? "" : ", ") + GeneralNumber(u, 6);
  // The heading gives the point count, the voltages, a note for the Consistent model and the
  // iteration count.
  std::string out = "# " + std::to_string(m.points.size()) + " points at U = " + voltages + " V, " +
                    (r.model == CalcModel::Consistent ? "consistent model, " : "") + std::to_string(r.iterations) +
                    " iterations\n";
  for (std::size_t i : r.fitted) {
    // Only fitted factors are printed, each as a cal.NAME line that ParseFactorsText reads back,
    // since it skips the '#' lines.
    out += "cal." + std::string(kFactorNames[i]) + "=" + G9(FactorByIndex(*r.factors, i));
    out += r.atBound[i] ? "\n# cal." + std::string(kFactorNames[i]) + " rests on a bound of the fit\n" : "\n";
  }
  out += "# rms=" + GeneralNumber(r.rmsPercent, 6) + " %\n";
  for (std::size_t i : r.fitted) {
    out += "# se cal." + std::string(kFactorNames[i]) + "=" + GeneralNumber(r.standardError[i], 3) + "\n";
  }
  if (const std::string warning = PoorFitWarning(r); !warning.empty()) out += "# warning: " + warning + "\n";
  out += "# point kind      U[V]      T[g·cm]     n[r/min]        I[A]   model n|T     model I  err n|T[%]  err I[%]\n";
  // An error that rounds to zero prints as 0, not -0.
  const auto percent = [](double e) { return std::fabs(e) < 5e-7 ? 0.0 : 100 * e; };
  for (std::size_t i = 0; i < r.residuals.size(); ++i) {
    const PointResidual& p = r.residuals[i];
    std::string kind = KindName(p.kind);
    // Kind names are padded to seven characters so the columns line up.
    kind.resize(std::max<std::size_t>(kind.size(), 7), ' ');
    out += "# " + PadLeft(std::to_string(i + 1), 5) + " " + kind + " " + PadLeft(GeneralNumber(p.measured.U, 4), 7) +
           " " + PadLeft(GeneralNumber(p.measured.T, 6), 12) +
           " " + PadLeft(GeneralNumber(p.measured.n, 6), 12) + " " + PadLeft(GeneralNumber(p.measured.I, 6), 11) +
           " " + PadLeft(GeneralNumber(p.modelFirst, 6), 11) + " " + PadLeft(GeneralNumber(p.modelI, 6), 11) + " " +
           PadLeft(FixedNumber(percent(p.errorFirst), 4), 10) + " " + PadLeft(FixedNumber(percent(p.errorI), 4), 9) +
           "\n";
  }
  return out;
}

std::string CalibrationCsv(const CalibrationResult& r) {
  std::string out = CsvRecord({"name", "point", "U [V]", "measured", "model", "error [%]", "se", "rms [%]", "warning"});
  const std::string rms = G9(r.rmsPercent);
  const std::string warning = PoorFitWarning(r);
  // One row per fitted factor, with its value in the model column and its standard error; rms and
  // the warning repeat on every row.
  for (std::size_t i : r.fitted) {
    out += CsvRecord({"cal." + std::string(kFactorNames[i]), "", "", "", G9(FactorByIndex(*r.factors, i)), "",
                      G9(r.standardError[i]), rms, warning});
  }
  for (std::size_t i = 0; i < r.residuals.size(); ++i) {
    const PointResidual& p = r.residuals[i];
    const std::string point = std::to_string(i + 1);
    const std::string U = G9(p.measured.U);
    // Stall points compare torque and others compare speed, matching modelFirst; each point then
    // gets a second row for current.
    const bool stall = p.kind == PointKind::Stall;
    out += CsvRecord({stall ? "T [g·cm]" : "n [r/min]", point, U, G9(stall ? p.measured.T : p.measured.n),
                      G9(p.modelFirst), FixedNumber(100 * p.errorFirst, 6), "", rms, warning});
    out += CsvRecord({"I [A]", point, U, G9(p.measured.I), G9(p.modelI), FixedNumber(100 * p.errorI, 6), "", rms,
                      warning});
  }
  return out;
}

}  // namespace tessavar
