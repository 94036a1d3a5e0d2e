/*
 * Reads, checks and writes the materials library. Text is split into lines, and section lines pick
 * a table. The first CSV line of each table is mapped onto that kind's fixed column list, and each
 * later line becomes a row that SetRowTexts parses into a grade. ParseMaterials and
 * ReplaceKindFromCsv both run ReadLines into a library they own, then run CheckLibrary, and hand
 * the result out only when both pass. Writing goes the other way: RowTexts turns a grade back into
 * column texts, KindCsv quotes them as CSV and MaterialsText wraps the tables in section lines, so
 * written text reads back to the same rows.
 */
#include "engine/materials.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <tuple>

#include "common/atomic_file.h"
#include "common/utf8.h"

namespace tessavar {

namespace {

// Largest library file read: far beyond any real one, small enough to hold in memory.
constexpr std::uintmax_t kMaxFileBytes = 16u << 20;

// Column order is the index order that ParseMagnet reads from, that RowTexts writes in and that
// KindCsv uses for its header, so moving an entry means changing all three. A required column may
// not be missing from a header, nor empty in a row.
constexpr std::array<MaterialColumn, 10> kMagnetColumns = {{
    {"name", true, "牌号"},
    {"class", true, "类别"},
    {"Br", true, "剩磁 Br [Gs]"},
    {"ur", true, "回复磁导率 ur"},
    {"Hcb", false, "矫顽力 Hcb [Oe]"},
    {"Hcj", true, "内禀矫顽力 Hcj [Oe]"},
    {"tcBr", false, "Br 温度系数 [%/K]"},
    {"tcHcj", false, "Hcj 温度系数 [%/K]"},
    {"density", false, "密度 [g/cm³]"},
    {"source", false, "数据来源"},
}};
// ParseSteel and RowTexts use these indexes: 0 name, 1 loss, 2 density, 3 curve, 4 source.
constexpr std::array<MaterialColumn, 5> kSteelColumns = {{
    {"name", true, "牌号"},
    {"loss", false, "比铁损 P1.5/50 [W/kg]"},
    {"density", false, "密度 [g/cm³]"},
    {"curve", true, "磁化曲线（上界:k:c 或 上界=H:k，B [kGs]，H [A/cm]）"},
    {"source", false, "数据来源"},
}};
// ParseBrush and RowTexts use these indexes: 0 name, 1 drop, 2 J, 3 Jmax, 4 source.
constexpr std::array<MaterialColumn, 5> kBrushColumns = {{
    {"name", true, "牌号"},
    {"drop", true, "一对电刷接触压降 [V]"},
    {"J", true, "允许电流密度 [A/cm²]"},
    {"Jmax", true, "短时最大电流密度 [A/cm²]"},
    {"source", false, "数据来源"},
}};

// Strips spaces and tabs at both ends, and a carriage return at the end only, so a CRLF line or
// its last field loses its '\r'.
std::string Trimmed(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return std::string(s);
}

// Splits one CSV line; a quoted field may hold commas and doubled quotes. nullopt: an unclosed quote.
std::optional<std::vector<std::string>> SplitCsv(std::string_view line) {
  std::vector<std::string> fields;
  std::string field;
  // quoted means the loop is inside an open quote; wasQuoted means the current field had a quoted
  // part, so it is pushed untrimmed to keep blanks written inside the quotes.
  bool quoted = false, wasQuoted = false;
  // Runs of plain characters are taken whole.
  for (std::size_t i = 0; i < line.size();) {
    if (quoted) {
      // Copies up to the next quote. A doubled quote adds one quote and stays inside; any other
      // quote ends the quoted part, and later plain characters still join the same field.
      const std::size_t q = std::min(line.find('"', i), line.size());
      field.append(line.substr(i, q - i));
      if (q == line.size()) break;  // not closed
      if (q + 1 < line.size() && line[q + 1] == '"') {
        field += '"';
        i = q + 2;
      } else {
        quoted = false;
        i = q + 1;
      }
      continue;
    }
    // Outside quotes, a field runs to the next comma or quote.
    std::size_t stop = i;
    while (stop < line.size() && line[stop] != ',' && line[stop] != '"') ++stop;
    field.append(line.substr(i, stop - i));
    if (stop == line.size()) break;
    i = stop + 1;
    if (line[stop] == ',') {
      fields.push_back(wasQuoted ? field : Trimmed(field));
      field.clear();
      wasQuoted = false;
    } else if (Trimmed(field).empty()) {
      quoted = wasQuoted = true;
      field.clear();
    } else {
      field += '"';
    }
  }
  // Reaching the end inside quotes is refused. Otherwise the last field is always pushed, so an
  // empty line gives one empty field and a trailing comma gives an empty last field.
  if (quoted) return std::nullopt;
  fields.push_back(wasQuoted ? field : Trimmed(field));
  return fields;
}

// Quotes a field when it holds a comma or a quote, or has blanks at an end that SplitCsv would
// otherwise trim away. Inside the quotes each quote is doubled, so a"b is written "a""b".
std::string CsvField(const std::string& s) {
  if (s.find_first_of(",\"") == std::string::npos && Trimmed(s) == s) return s;
  std::string out = "\"";
  for (char c : s) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + "\"";
}

// A whole-text number in the C locale ("." decimal point); nullopt when anything else is in it.
std::optional<double> NumberOf(std::string_view text) {
  double v = 0;
  if (text.empty()) return std::nullopt;
  // from_chars does not take a leading '+', so one is dropped here. The whole text must be
  // consumed, so blanks or a unit after the number are refused.
  if (text.front() == '+') text.remove_prefix(1);
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  // Out-of-range values fail through the error code, and the inf and nan spellings that from_chars
  // accepts are refused by the finiteness test.
  if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(v)) return std::nullopt;
  return v;
}

// Parses straight to float, the 32-bit real the header gives curve bounds; unlike NumberOf, it
// takes no leading '+'.
std::optional<float> FloatOf(std::string_view text) {
  float v = 0;
  if (text.empty()) return std::nullopt;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(v)) return std::nullopt;
  return v;
}

// Reads a column's number: required ones must be there, optional ones may be empty (kNoValue).
// positive: the value must be above 0.
std::string ReadNumber(const std::string& text, const MaterialColumn& column, bool positive, double& out) {
  // An empty optional column becomes kNoValue (NaN), which Text writes back as an empty field.
  if (text.empty()) {
    if (column.required) return std::string(column.name) + " is empty";
    out = kNoValue;
    return {};
  }
  const std::optional<double> v = NumberOf(text);
  if (!v) return std::string(column.name) + " \"" + text + "\" is not a number";
  // Only the sign is tested here; e.g. Br "0" with positive set gives "Br must be above 0, not 0".
  if (positive && *v <= 0) return std::string(column.name) + " must be above 0, not " + text;
  out = *v;
  return {};
}

// Refuses bytes below 0x20 and DEL, which keeps tabs and newlines out of names; MaterialListing
// writes names without replacing tabs. Bytes of multi-byte UTF-8 characters are all 0x80 or above,
// so they pass.
std::string CheckName(const std::string& name) {
  if (name.empty()) return "name is empty";
  for (unsigned char c : name) {
    if (c < 0x20 || c == 0x7F) return "name holds a control character";
  }
  return {};
}

// Matches the exact text that NameOf gives for each of the three classes.
std::optional<MagnetMaterial> MaterialNamed(std::string_view s) {
  for (MagnetMaterial m : {MagnetMaterial::Ferrite, MagnetMaterial::AlNiCo, MagnetMaterial::RareEarthCobalt}) {
    if (s == NameOf(m)) return m;
  }
  return std::nullopt;
}

// t must hold at least ten texts in kMagnetColumns order; SetRowTexts ensures this by resizing
// before the call.
std::string ParseMagnet(const std::vector<std::string>& t, MagnetGrade& g) {
  const auto& c = kMagnetColumns;
  g.name = t[0];
  if (auto e = CheckName(g.name); !e.empty()) return e;
  const std::optional<MagnetMaterial> m = MaterialNamed(t[1]);
  if (!m) return "class must be Ferrite, AlNiCo or RareEarthCobalt, not \"" + t[1] + "\"";
  g.material = *m;
  // Each entry is a column index, the field it fills, and whether the value must be above 0. The
  // two temperature coefficients may be zero or negative; the other values must be positive when
  // present.
  for (auto [i, field, positive] : {std::tuple{2, &g.br, true}, {3, &g.ur, true}, {4, &g.hcb, true},
                                    {5, &g.hcj, true}, {6, &g.brTc, false}, {7, &g.hcjTc, false},
                                    {8, &g.density, true}}) {
    if (auto e = ReadNumber(t[i], c[i], positive, *field); !e.empty()) return e;
  }
  g.source = t[9];
  return {};
}

std::string ParseSteel(const std::vector<std::string>& t, SteelGrade& g) {
  const auto& c = kSteelColumns;
  g.name = t[0];
  if (auto e = CheckName(g.name); !e.empty()) return e;
  if (auto e = ReadNumber(t[1], c[1], true, g.loss); !e.empty()) return e;
  if (auto e = ReadNumber(t[2], c[2], true, g.density); !e.empty()) return e;
  // ParseCurve checks the curve text. The trimmed text is also kept in curveText, so a save writes
  // it as given rather than rebuilding it from the segments.
  CurveParse curve = ParseCurve(t[3]);
  if (!curve.error.empty()) return "curve: " + curve.error;
  g.curve = std::move(curve.curve);
  g.curveText = t[3];
  g.source = t[4];
  return {};
}

std::string ParseBrush(const std::vector<std::string>& t, BrushGrade& g) {
  const auto& c = kBrushColumns;
  g.name = t[0];
  if (auto e = CheckName(g.name); !e.empty()) return e;
  if (auto e = ReadNumber(t[1], c[1], true, g.drop); !e.empty()) return e;
  if (auto e = ReadNumber(t[2], c[2], true, g.j); !e.empty()) return e;
  if (auto e = ReadNumber(t[3], c[3], true, g.jMax); !e.empty()) return e;
  // Both values are required, so neither is NaN here; e.g. J 10 with Jmax 8 is refused.
  if (g.jMax < g.j) return "Jmax must not be below J";
  g.source = t[4];
  return {};
}

// NaN (an empty optional column) becomes an empty field; any other value takes the shortest text
// that reads back exactly.
std::string Text(double v) { return std::isnan(v) ? std::string() : MaterialNumberText(v); }

// The table being read: columns by header, rows by kind.
struct TableReader {
  MaterialKind kind;
  std::vector<int> position;  // header field index of each column in ColumnsOf order, -1 when absent
  // Names already read in this table, so a duplicate is refused at its own line; the transparent
  // comparison lets lookups take views.
  std::set<std::string, std::less<>> names;
};

// Maps each header field to its column by exact name, in any order, and optional columns may be
// left out. E.g. the brush header Jmax,name,J,drop gives position {1, 3, 2, 0, -1}.
std::string ReadHeader(const std::vector<std::string>& header, TableReader& reader) {
  const std::span<const MaterialColumn> columns = ColumnsOf(reader.kind);
  reader.position.assign(columns.size(), -1);
  for (std::size_t f = 0; f < header.size(); ++f) {
    const auto it = std::find_if(columns.begin(), columns.end(), [&](const MaterialColumn& c) { return c.name == header[f]; });
    if (it == columns.end()) return "unknown column \"" + header[f] + "\" in the " + std::string(KindName(reader.kind)) + " table";
    int& pos = reader.position[static_cast<std::size_t>(it - columns.begin())];
    if (pos >= 0) return "column \"" + header[f] + "\" given twice";
    pos = static_cast<int>(f);
  }
  for (std::size_t i = 0; i < columns.size(); ++i) {
    if (columns[i].required && reader.position[i] < 0) {
      return "the " + std::string(KindName(reader.kind)) + " table has no column \"" + std::string(columns[i].name) + "\"";
    }
  }
  return {};
}

std::string ReadRow(const std::vector<std::string>& fields, TableReader& reader, MaterialLibrary& lib) {
  const std::span<const MaterialColumn> columns = ColumnsOf(reader.kind);
  std::size_t used = 0;
  // A row must have exactly as many fields as the header named; columns absent from the header
  // stay empty texts.
  for (int p : reader.position) used += p >= 0;
  if (fields.size() != used) {
    return std::to_string(fields.size()) + " fields where the header has " + std::to_string(used);
  }
  std::vector<std::string> texts(columns.size());
  for (std::size_t i = 0; i < columns.size(); ++i) {
    if (reader.position[i] >= 0) texts[i] = fields[static_cast<std::size_t>(reader.position[i])];
  }
  // Duplicates are caught here so the message carries the row's line; CheckLibrary repeats the
  // check for edits made outside a read.
  if (!reader.names.insert(texts[0]).second) {
    return std::string(KindName(reader.kind)) + " \"" + texts[0] + "\" given twice";
  }
  // The new slot is appended first and then filled by SetRowTexts, which writes it only on
  // success. A refused row leaves a default grade behind, but both callers of ReadLines drop that
  // library on error.
  const std::size_t index = CountOf(lib, reader.kind);
  switch (reader.kind) {
    case MaterialKind::Magnet: lib.magnets.emplace_back(); break;
    case MaterialKind::Steel: lib.steels.emplace_back(); break;
    case MaterialKind::Brush: lib.brushes.emplace_back(); break;
  }
  return SetRowTexts(lib, reader.kind, index, texts);
}

// Case-sensitive: only the exact words that KindName returns are accepted.
std::optional<MaterialKind> KindNamed(std::string_view s) {
  for (MaterialKind k : {MaterialKind::Magnet, MaterialKind::Steel, MaterialKind::Brush}) {
    if (s == KindName(k)) return k;
  }
  return std::nullopt;
}

// Reads lines of text into lib. section: the table of lines before any "[kind]" line (none: such a
// line is an error). Returns "LINE: message" on error.
std::string ReadLines(std::string_view text, std::optional<MaterialKind> section, MaterialLibrary& lib,
                      std::set<MaterialKind>* seen) {
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  if (const std::optional<std::size_t> bad = FirstInvalidUtf8(text)) {
    // The line of the first bad byte is one more than the number of newlines before it.
    const std::size_t line = 1 + static_cast<std::size_t>(std::count(text.begin(), text.begin() + *bad, '\n'));
    return std::to_string(line) + ": not UTF-8 text";
  }
  std::optional<TableReader> reader;
  // With a section (a single table's CSV), the first data line is that table's header. Without
  // one, every data line must follow a section line.
  if (section) reader = TableReader{*section, {}, {}};
  bool needHeader = section.has_value();
  // lineNo counts every line, blank and comment lines too, so messages name the line an editor
  // shows.
  std::size_t lineNo = 0;
  while (!text.empty()) {
    ++lineNo;
    const std::size_t end = text.find('\n');
    // Trimming drops indentation and a CRLF's '\r', so '#' and '[' are tested on the first
    // non-blank character.
    const std::string line = Trimmed(text.substr(0, end));
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    if (line.empty() || line.front() == '#') continue;
    const auto fail = [&](const std::string& message) { return std::to_string(lineNo) + ": " + message; };
    if (line.front() == '[') {
      // seen is null only for a single table, where any section line is refused; in a file, seen
      // makes each section appear at most once.
      if (!seen) return fail("a section line in a single table");
      if (line.back() != ']') return fail("a section line must be [magnet], [steel] or [brush]");
      // The text between the brackets is compared untrimmed, so [ steel ] is refused.
      const std::optional<MaterialKind> kind = KindNamed(std::string_view(line).substr(1, line.size() - 2));
      if (!kind) return fail("unknown section " + line + " (expected [magnet], [steel] or [brush])");
      if (!seen->insert(*kind).second) return fail("section " + line + " given twice");
      reader = TableReader{*kind, {}, {}};
      needHeader = true;
      continue;
    }
    if (!reader) return fail("a line before the first section ([magnet], [steel] or [brush])");
    const std::optional<std::vector<std::string>> fields = SplitCsv(line);
    if (!fields) return fail("a quote is not closed");
    if (needHeader) {
      if (auto e = ReadHeader(*fields, *reader); !e.empty()) return fail(e);
      needHeader = false;
      continue;
    }
    if (auto e = ReadRow(*fields, *reader, lib); !e.empty()) return fail(e);
  }
  // An empty single table, or one holding only comments, has no header and is refused. In a file,
  // a section may stay empty and a table may be absent; CheckLibrary then demands only the general
  // steel.
  if (needHeader && section) return "1: no header line";
  return {};
}

}  // namespace

// The last case breaks to a return after the switch so every path returns; a value outside the
// enum also gives brush.
std::string_view KindName(MaterialKind kind) {
  switch (kind) {
    case MaterialKind::Magnet: return "magnet";
    case MaterialKind::Steel: return "steel";
    case MaterialKind::Brush: break;
  }
  return "brush";
}

// Has the same shape and fallback as KindName. The spans view the static arrays, so they stay
// valid for the whole run.
std::span<const MaterialColumn> ColumnsOf(MaterialKind kind) {
  switch (kind) {
    case MaterialKind::Magnet: return kMagnetColumns;
    case MaterialKind::Steel: return kSteelColumns;
    case MaterialKind::Brush: break;
  }
  return kBrushColumns;
}

// A value outside the enum also falls back to the brush count.
std::size_t CountOf(const MaterialLibrary& library, MaterialKind kind) {
  switch (kind) {
    case MaterialKind::Magnet: return library.magnets.size();
    case MaterialKind::Steel: return library.steels.size();
    case MaterialKind::Brush: break;
  }
  return library.brushes.size();
}

// Linear search for the first exact name match. The pointer points into the vector, so it is
// invalid once that table grows or is replaced.
template <class T>
const T* FindNamed(const std::vector<T>& items, std::string_view name) {
  const auto it = std::find_if(items.begin(), items.end(), [&](const T& g) { return g.name == name; });
  return it == items.end() ? nullptr : &*it;
}

const MagnetGrade* MaterialLibrary::FindMagnet(std::string_view name) const { return FindNamed(magnets, name); }
const SteelGrade* MaterialLibrary::FindSteel(std::string_view name) const { return FindNamed(steels, name); }
const BrushGrade* MaterialLibrary::FindBrush(std::string_view name) const { return FindNamed(brushes, name); }

// An unlisted grade falls back to the general steel. The span views that steel's vector, so it has
// the same lifetime as a Find pointer.
std::span<const CurveSegment> MaterialLibrary::CurveOf(std::string_view grade) const {
  if (const SteelGrade* s = FindSteel(grade)) return s->curve;
  if (const SteelGrade* s = FindSteel(kGeneralSteel)) return s->curve;
  return {};
}

std::string MaterialNumberText(double v) {
  char buf[64];
  const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
  return ec == std::errc() ? std::string(buf, end) : std::string();
}

CurveParse ParseCurve(std::string_view text) {
  CurveParse out;
  // Every refusal clears the segments read so far, so a caller never sees a partial curve beside
  // an error.
  const auto fail = [&](std::string message) {
    out.curve.clear();
    out.error = std::move(message);
    return out;
  };
  // H at the previous closed bound; starting at minus infinity lets the first segment pass.
  double lastH = -std::numeric_limits<double>::infinity();
  std::size_t n = 0;
  // Room for every segment at once (each has one or two colons), not grown segment by segment.
  out.curve.reserve(static_cast<std::size_t>(std::count(text.begin(), text.end(), ':')));
  // Blanks between segments (a plain test: find_first_of with a set looks up every character).
  const auto blank = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
  for (std::size_t start = 0;;) {
    while (start < text.size() && blank(text[start])) ++start;
    if (start == text.size()) break;
    std::size_t stop = start;
    while (stop < text.size() && !blank(text[stop])) ++stop;
    const std::string_view token = text.substr(start, stop - start);
    start = stop;
    // n numbers the segments from 1 for messages.
    ++n;
    const auto where = [&] { return "segment " + std::to_string(n) + " \"" + std::string(token) + "\""; };
    if (!out.curve.empty() && out.curve.back().upper == kOpen) return fail(where() + " follows the open last segment");
    const std::size_t eq = token.find('=');
    const std::size_t colon = token.find(':');
    if (colon == std::string_view::npos) return fail(where() + " is not upper:k:c nor upper=H:k");
    CurveSegment s{};
    // An '=' before the first colon picks the upper=H:k form. Its k is everything after the colon,
    // so a second colon makes k not a number. Fine builds the segment from the anchor.
    if (eq != std::string_view::npos && eq < colon) {
      const std::optional<float> upper = FloatOf(token.substr(0, eq));
      const std::optional<double> h = NumberOf(token.substr(eq + 1, colon - eq - 1));
      const std::optional<double> k = NumberOf(token.substr(colon + 1));
      if (!upper || !h || !k) return fail(where() + " is not upper=H:k with three numbers");
      s = Fine(*upper, *h, *k);
    } else {
      // Otherwise two colons are needed, and only this form accepts open as its bound.
      const std::size_t colon2 = token.find(':', colon + 1);
      if (colon2 == std::string_view::npos) return fail(where() + " is not upper:k:c nor upper=H:k");
      const std::string_view head = token.substr(0, colon);
      const std::optional<float> upper = head == "open" ? std::optional<float>(kOpen) : FloatOf(head);
      const std::optional<double> k = NumberOf(token.substr(colon + 1, colon2 - colon - 1));
      const std::optional<double> c = NumberOf(token.substr(colon2 + 1));
      if (!upper || !k || !c) return fail(where() + " is not upper:k:c with three numbers (or open:k:c)");
      s = {*upper, *k, *c};
    }
    // Bounds must rise strictly, so two segments with the same bound are refused.
    if (!out.curve.empty() && !(s.upper > out.curve.back().upper)) {
      return fail(where() + ": the bounds must rise (B points falling)");
    }
    if (s.k < 0) return fail(where() + ": the slope k must not be negative");
    if (s.upper != kOpen) {
      // H at each closed bound must not fall: e.g. 10:2:1 then 12:0:5 gives H 21 at 10 and H 5 at
      // 12, so the curve is refused. The open segment has no bound to test.
      const double h = s.k * static_cast<double>(s.upper) + s.c;
      if (h < lastH) return fail(where() + ": H falls from the bound before (H points falling)");
      lastH = h;
    }
    out.curve.push_back(s);
  }
  // An empty or all-blank text has no segments, and a curve must end with an open segment.
  if (out.curve.empty()) return fail("no segments");
  if (out.curve.back().upper != kOpen) return fail("the last segment must be open:k:c");
  return out;
}

// .at throws std::out_of_range for an index past the table. The texts follow ColumnsOf order, with
// empty texts for NaN optional values.
std::vector<std::string> RowTexts(const MaterialLibrary& library, MaterialKind kind, std::size_t index) {
  switch (kind) {
    case MaterialKind::Magnet: {
      const MagnetGrade& g = library.magnets.at(index);
      return {g.name, std::string(NameOf(g.material)), Text(g.br), Text(g.ur), Text(g.hcb), Text(g.hcj),
              Text(g.brTc), Text(g.hcjTc), Text(g.density), g.source};
    }
    case MaterialKind::Steel: {
      const SteelGrade& g = library.steels.at(index);
      // The curve is written from curveText, not from the parsed segments.
      return {g.name, Text(g.loss), Text(g.density), g.curveText, g.source};
    }
    case MaterialKind::Brush: break;
  }
  const BrushGrade& g = library.brushes.at(index);
  return {g.name, Text(g.drop), Text(g.j), Text(g.jMax), g.source};
}

std::string SetRowTexts(MaterialLibrary& library, MaterialKind kind, std::size_t index,
                        const std::vector<std::string>& given) {
  // Missing trailing texts become empty and extra ones are dropped, then each text is trimmed, so
  // the Parse functions may index every column.
  std::vector<std::string> texts = given;
  texts.resize(ColumnsOf(kind).size());
  for (std::string& t : texts) t = Trimmed(t);
  switch (kind) {
    case MaterialKind::Magnet: {
      // The grade is built apart and moved into its slot only when it parses, so a refused edit
      // leaves the row as it was. The slot must already exist, and name uniqueness is left to
      // CheckLibrary.
      MagnetGrade g;
      if (auto e = ParseMagnet(texts, g); !e.empty()) return e;
      library.magnets.at(index) = std::move(g);
      return {};
    }
    case MaterialKind::Steel: {
      SteelGrade g;
      if (auto e = ParseSteel(texts, g); !e.empty()) return e;
      library.steels.at(index) = std::move(g);
      return {};
    }
    case MaterialKind::Brush: break;
  }
  BrushGrade g;
  if (auto e = ParseBrush(texts, g); !e.empty()) return e;
  library.brushes.at(index) = std::move(g);
  return {};
}

namespace {

const std::string& NameAt(const MaterialLibrary& library, MaterialKind kind, std::size_t index) {
  switch (kind) {
    case MaterialKind::Magnet: return library.magnets.at(index).name;
    case MaterialKind::Steel: return library.steels.at(index).name;
    case MaterialKind::Brush: break;
  }
  return library.brushes.at(index).name;
}

}  // namespace

// Names are compared exactly, case included, and only within each table, so the same name may
// appear in two tables. Returns the first problem found.
std::string CheckLibrary(const MaterialLibrary& library) {
  for (MaterialKind kind : {MaterialKind::Magnet, MaterialKind::Steel, MaterialKind::Brush}) {
    std::set<std::string, std::less<>> names;
    for (std::size_t i = 0; i < CountOf(library, kind); ++i) {
      const std::string& name = NameAt(library, kind, i);
      if (!names.insert(name).second) return std::string(KindName(kind)) + " \"" + name + "\" given twice";
    }
  }
  if (!library.FindSteel(kGeneralSteel)) {
    return "no steel \"general\" (the curve of every lamination grade the library does not list)";
  }
  return {};
}

MaterialsParse ParseMaterials(std::string_view text, std::string_view fileName) {
  MaterialLibrary lib;
  std::set<MaterialKind> seen;
  // ReadLines messages start with the line number, so one colon gives FILE:LINE: message;
  // whole-library messages get FILE: message.
  if (auto e = ReadLines(text, std::nullopt, lib, &seen); !e.empty()) {
    return {std::nullopt, std::string(fileName) + ":" + e};
  }
  if (auto e = CheckLibrary(lib); !e.empty()) return {std::nullopt, std::string(fileName) + ": " + e};
  return {std::move(lib), {}};
}

MaterialsParse ReadMaterialsFile(const std::string& path) {
  const auto fail = [&](const std::string& message) { return MaterialsParse{std::nullopt, path + ": " + message}; };
  // ReadFileWithLimit refuses files above kMaxFileBytes before any parsing.
  const FileRead read = ReadFileWithLimit(path, kMaxFileBytes);
  switch (read.failure) {
    case FileReadFailure::None: break;
    case FileReadFailure::CannotOpen:
      // ENOENT and ENOTDIR both mean the path leads nowhere: a missing entry, or a file used as a
      // folder on the way. Any other open error is reported as cannot be read.
      return fail(read.error == ENOENT || read.error == ENOTDIR ? "no such file" : "cannot be read");
    case FileReadFailure::Folder: return fail("is a folder, not a materials library");
    case FileReadFailure::TooLarge: return fail("too large for a materials library");
    case FileReadFailure::CannotRead: return fail("cannot be read");
  }
  return ParseMaterials(*read.bytes, path);
}

// The header always lists every column of the kind, optional ones too, so the text reads back
// through ReadLines with that kind as the section.
std::string KindCsv(const MaterialLibrary& library, MaterialKind kind) {
  std::string out;
  for (const MaterialColumn& c : ColumnsOf(kind)) {
    if (!out.empty()) out += ',';
    out += c.name;
  }
  out += '\n';
  for (std::size_t i = 0; i < CountOf(library, kind); ++i) {
    std::string line;
    const std::vector<std::string> texts = RowTexts(library, kind, i);
    for (std::size_t f = 0; f < texts.size(); ++f) {
      if (f > 0) line += ',';
      line += CsvField(texts[f]);
    }
    out += line + '\n';
  }
  return out;
}

std::string ReplaceKindFromCsv(MaterialLibrary& library, MaterialKind kind, std::string_view csv,
                               std::string_view fileName) {
  // Works on a full copy with only this table cleared, so the whole-library check also sees the
  // other tables; e.g. a steel CSV without general is refused. library is replaced only after both
  // steps pass.
  MaterialLibrary read = library;
  switch (kind) {
    case MaterialKind::Magnet: read.magnets.clear(); break;
    case MaterialKind::Steel: read.steels.clear(); break;
    case MaterialKind::Brush: read.brushes.clear(); break;
  }
  // A null seen makes any section line in the CSV an error.
  if (auto e = ReadLines(csv, kind, read, nullptr); !e.empty()) return std::string(fileName) + ":" + e;
  if (auto e = CheckLibrary(read); !e.empty()) return std::string(fileName) + ": " + e;
  library = std::move(read);
  return {};
}

// Writes the sections in a fixed order with a blank line before each; the text parses back with
// ParseMaterials to the same rows.
std::string MaterialsText(const MaterialLibrary& library) {
  std::string out =
      "# Tessavar materials library (UTF-8). Three tables: [magnet], [steel], [brush]; each a header\n"
      "# line of column names, then one comma-separated line per material. See help/materials.html.\n";
  for (MaterialKind kind : {MaterialKind::Magnet, MaterialKind::Steel, MaterialKind::Brush}) {
    out += "\n[" + std::string(KindName(kind)) + "]\n" + KindCsv(library, kind);
  }
  return out;
}

// Values come from RowTexts, so empty optional values are skipped. Tabs inside a value become
// spaces to keep the fields apart, and names cannot hold tabs because CheckName refuses them.
std::string MaterialListing(const MaterialLibrary& library) {
  std::string out;
  for (MaterialKind kind : {MaterialKind::Magnet, MaterialKind::Steel, MaterialKind::Brush}) {
    const std::span<const MaterialColumn> columns = ColumnsOf(kind);
    for (std::size_t i = 0; i < CountOf(library, kind); ++i) {
      const std::vector<std::string> texts = RowTexts(library, kind, i);
      out += KindName(kind);
      out += '\t' + texts[0];
      for (std::size_t f = 1; f < texts.size(); ++f) {
        if (texts[f].empty()) continue;
        std::string value = texts[f];
        std::replace(value.begin(), value.end(), '\t', ' ');
        out += '\t' + std::string(columns[f].name) + '=' + value;
      }
      out += '\n';
    }
  }
  return out;
}

}  // namespace tessavar
