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

namespace tessavar {

CsvRead ReadCsvRecords(std::string_view text, char sep) {
  CsvRead out;
  std::size_t line = 1;
  std::size_t i = 0;
  while (i < text.size()) {
    CsvRow row;
    row.line = line;
    std::string field;
    bool quoted = false;   // inside a quoted field
    bool wasQuoted = false;
    bool blank = true;     // only white space so far
    for (; i < text.size(); ++i) {
      const char c = text[i];
      if (quoted) {
        if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
          field += '"';
          ++i;
        } else if (c == '"') {
          quoted = false;
        } else {
          if (c == '\n') ++line;
          field += c;
        }
        continue;
      }
      if (c == '\n') break;
      if (c == '"' && field.find_first_not_of(" \t") == std::string::npos && !wasQuoted) {
        field.clear();
        quoted = wasQuoted = true;
        blank = false;
      } else if (c == sep) {
        row.fields.push_back(std::move(field));
        field.clear();
        wasQuoted = false;
        blank = false;
      } else if (c != '\r') {
        field += c;
        if (c != ' ' && c != '\t') blank = false;
      }
    }
    if (quoted) {
      out.error = "第 " + std::to_string(row.line) + " 行：引号没有结束。";
      return out;
    }
    row.fields.push_back(std::move(field));
    if (i < text.size()) {
      ++i;  // the LF
      ++line;
    }
    if (!blank) out.rows.push_back(std::move(row));
  }
  return out;
}

}  // namespace tessavar
