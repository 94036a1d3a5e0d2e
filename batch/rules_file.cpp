#include "batch/rules_file.h"

#include <charconv>
#include <cmath>
#include <fstream>
#include <sstream>

namespace tessavar {

namespace {

std::string_view Trimmed(std::string_view s) {
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
  while (!s.empty() && blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && blank(s.back())) s.remove_suffix(1);
  return s;
}

std::optional<double> NumberOf(std::string_view text) {
  if (text.size() >= 2 && text.front() == '"' && text.back() == '"') text = text.substr(1, text.size() - 2);
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  double v = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (text.empty() || ec != std::errc() || end != text.data() + text.size() || !std::isfinite(v)) {
    return std::nullopt;
  }
  return v;
}

}  // namespace

RulesParse ParseRulesText(std::string_view text, std::string_view fileName) {
  RuleSettings settings = DefaultRuleSettings();
  const auto slots = RuleSettingSlots(settings);
  std::string section;
  int lineNo = 0;
  while (!text.empty()) {
    const std::size_t end = std::min(text.find('\n'), text.size());
    const std::string_view line = Trimmed(text.substr(0, end));
    text.remove_prefix(std::min(end + 1, text.size()));
    ++lineNo;
    const auto fail = [&](const std::string& why) {
      return RulesParse{std::nullopt, std::string(fileName) + ":" + std::to_string(lineNo) + ": " + why};
    };
    if (line.empty() || line.front() == ';' || line.front() == '#') continue;
    if (line.front() == '[') {
      if (line.back() != ']') return fail("a section line ends with ']'");
      section = std::string(Trimmed(line.substr(1, line.size() - 2)));
      continue;
    }
    const std::size_t eq = line.find('=');
    if (eq == std::string_view::npos) return fail("expected key=value");
    const std::string key = section + "/" + std::string(Trimmed(line.substr(0, eq)));
    const std::string_view valueText = Trimmed(line.substr(eq + 1));
    double* target = nullptr;
    for (const auto& [name, slot] : slots) {
      if (name == key) target = slot;
    }
    if (!target) return fail("\"" + key + "\" is not a setting of the design rules");
    const std::optional<double> v = NumberOf(valueText);
    if (!v) return fail("\"" + std::string(valueText) + "\" is not a number (" + key + ")");
    *target = *v;
  }
  return RulesParse{settings, {}};
}

RulesParse ReadRulesFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return RulesParse{std::nullopt, path + ": cannot be read"};
  std::ostringstream text;
  text << in.rdbuf();
  if (in.bad()) return RulesParse{std::nullopt, path + ": cannot be read"};
  return ParseRulesText(text.str(), path);
}

}  // namespace tessavar
