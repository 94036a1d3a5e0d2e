/*
 * Reads a limits file line by line into a copy of the default rule settings, writing each number
 * through the setting slots that RuleSettingSlots gives, and only after the last line checks every
 * rule's yellow and red limits against the rule's direction. ReadRulesFile loads the bytes under a
 * size cap and hands them to ParseRulesText, so a file on disk and a text in memory give the same
 * messages. The first problem found ends the parse and no partial settings are returned.
 */
#include "batch/rules_file.h"

#include <algorithm>
#include <string>
#include <vector>

#include "common/atomic_file.h"
#include "common/numeric_text.h"

namespace tessavar {

namespace {

// A limits file has a few dozen lines; anything far larger is not one (and is not read whole).
constexpr std::size_t kMaxRulesBytes = 1u << 20;

// Strips spaces, tabs and carriage returns from both ends, so a CRLF file reads like an LF one and
// a line of blanks comes back empty.
std::string_view Trimmed(std::string_view s) {
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
  while (!s.empty() && blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && blank(s.back())) s.remove_suffix(1);
  return s;
}

std::optional<double> NumberOf(std::string_view text) {
  // A value in double quotes is read without them, so "1.5" in quotes gives 1.5; a lone quote is
  // not stripped, and what is left is judged by ParseStrictNumber alone.
  if (text.size() >= 2 && text.front() == '"' && text.back() == '"') text = text.substr(1, text.size() - 2);
  return ParseStrictNumber(text);
}

// Matched on the full key after the section is prefixed, so only "_hcj" keys of the [magnet]
// section count as coercivities.
bool IsCoercivity(const std::string& key) {
  return key.starts_with("magnet/") && key.ends_with("_hcj");
}

}  // namespace

RulesParse ParseRulesText(std::string_view text, std::string_view fileName) {
  RuleSettings settings = DefaultRuleSettings();
  // Each slot pairs a "section/key" name with a pointer into settings, so writing through a slot
  // changes the settings returned at the end.
  const auto slots = RuleSettingSlots(settings);
  std::vector<int> givenAt(slots.size(), 0);  // line of each setting's last value; 0 = default
  // A byte-order mark, as an editor may put before the first line, is not part of it.
  constexpr std::string_view kBom = "\xEF\xBB\xBF";
  if (text.substr(0, kBom.size()) == kBom) text.remove_prefix(kBom.size());
  std::string section;
  int lineNo = 0;
  while (!text.empty()) {
    // end is the newline or the text's end; the min in the next step keeps remove_prefix within
    // the text on a last line without a newline.
    const std::size_t end = std::min(text.find('\n'), text.size());
    const std::string_view line = Trimmed(text.substr(0, end));
    text.remove_prefix(std::min(end + 1, text.size()));
    ++lineNo;
    const auto fail = [&](const std::string& why) {
      return RulesParse{std::nullopt, std::string(fileName) + ":" + std::to_string(lineNo) + ": " + why};
    };
    if (line.empty() || line.front() == ';' || line.front() == '#') continue;
    if (line.front() == '[') {
      // The check runs on the trimmed line, so "[tooth.b] " passes while "[tooth.b" or a section
      // line followed by a ';' note fails.
      if (line.back() != ']') return fail("a section line ends with ']'");
      section = std::string(Trimmed(line.substr(1, line.size() - 2)));
      continue;
    }
    const std::size_t eq = line.find('=');
    if (eq == std::string_view::npos) return fail("expected key=value");
    // The key is looked up with its section, so the same key name under two sections names two
    // different settings.
    const std::string key = section + "/" + std::string(Trimmed(line.substr(0, eq)));
    const std::string_view valueText = Trimmed(line.substr(eq + 1));
    std::size_t index = slots.size();
    // The scan keeps the last matching slot; index stays slots.size() when no slot matches.
    for (std::size_t i = 0; i < slots.size(); ++i) {
      if (slots[i].first == key) index = i;
    }
    if (index == slots.size()) return fail("\"" + key + "\" is not a setting of the design rules");
    const std::optional<double> v = NumberOf(valueText);
    if (!v) return fail("\"" + std::string(valueText) + "\" is not a number (" + key + ")");
    if (IsCoercivity(key) && *v < 0) return fail("a coercivity cannot be negative (" + key + "=" + std::string(valueText) + ")");
    if (key == "magnet/max_supply_ratio" && !(*v > 0)) {
      return fail("the supply ratio must be above 0 (" + key + "=" + std::string(valueText) + ")");
    }
    *slots[index].second = *v;
    givenAt[index] = lineNo;
  }
  // Each rule's limits in its direction, checked once every line is read (the two keys may come in
  // either order); the message names the line that set the later of them.
  const auto lineOf = [&](const std::string& key) {
    for (std::size_t i = 0; i < slots.size(); ++i) {
      if (slots[i].first == key) return givenAt[i];
    }
    return 0;
  };
  const auto& rules = DesignRules();
  for (std::size_t i = 0; i < rules.size(); ++i) {
    // Only the first rule, in DesignRules() order, whose limits are out of order is reported.
    if (LimitsInOrder(rules[i].kind, settings.limits[i])) continue;
    const std::string id(rules[i].id);
    const int line = std::max(lineOf(id + "/yellow"), lineOf(id + "/red"));
    const bool below = rules[i].kind == RuleKind::AtOrBelow;
    return RulesParse{std::nullopt, std::string(fileName) + ":" + std::to_string(line) + ": " + id + ": yellow limit " +
                                        RuleNumberText(settings.limits[i].yellow) + " is beyond the red limit " +
                                        RuleNumberText(settings.limits[i].red) + " (yellow must not be " +
                                        (below ? "below" : "above") + " red)"};
  }
  return RulesParse{settings, {}};
}

RulesParse ReadRulesFile(const std::string& path) {
  // The cap stops an oversized file before it is read whole; a file that cannot be opened and one
  // that cannot be read give the same message.
  const FileRead file = ReadFileWithLimit(path, kMaxRulesBytes);
  switch (file.failure) {
    case FileReadFailure::None: break;
    case FileReadFailure::Folder: return RulesParse{std::nullopt, path + ": is a folder, not a limits file"};
    case FileReadFailure::TooLarge: return RulesParse{std::nullopt, path + ": too large for a limits file"};
    case FileReadFailure::CannotOpen:
    case FileReadFailure::CannotRead: return RulesParse{std::nullopt, path + ": cannot be read"};
  }
  // The path stands as the file name in every parse message.
  return ParseRulesText(*file.bytes, path);
}

}  // namespace tessavar
