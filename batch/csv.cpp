#include "batch/csv.h"

#include "common/numeric_text.h"

namespace tessavar {

namespace {

// A number as this program writes one (G9 also gives "nan" and "inf" with their sign).
bool IsNumberText(std::string_view text) {
  if (ParseStrictNumber(text)) return true;
  if (!text.empty() && (text.front() == '-' || text.front() == '+')) text.remove_prefix(1);
  return text == "nan" || text == "inf";
}

// Whether a spreadsheet would read the cell as a formula (or, after a tab or CR, strip and then
// read it as one).
bool LooksLikeFormula(std::string_view text) {
  if (text.empty() || std::string_view("=+-@\t\r").find(text.front()) == std::string_view::npos) return false;
  return text != "-" && !IsNumberText(text);
}

}  // namespace

std::string CsvField(std::string_view text) {
  std::string guarded;
  if (LooksLikeFormula(text)) {
    guarded = "'" + std::string(text);
    text = guarded;
  }
  if (text.find_first_of(",\"\r\n") == std::string_view::npos) return std::string(text);
  std::string quoted = "\"";
  for (const char c : text) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  quoted += '"';
  return quoted;
}

std::string CsvRecord(const std::vector<std::string>& fields) {
  std::string record;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (i > 0) record += ',';
    record += CsvField(fields[i]);
  }
  record += '\n';
  return record;
}

}  // namespace tessavar
