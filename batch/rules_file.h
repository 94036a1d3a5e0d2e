// The design rules' limits from an INI file, as the program keeps them in its settings: one
// "[section]" per rule ("[tooth.b]" with "yellow=" and "red=", "[slot.fill]" also "low=") and
// "[magnet]" with the magnets' coercivities, the lowest ambient temperature and the highest supply
// ratio. Keys not given keep their defaults. Lines starting with ';' or '#' and blank lines are
// skipped, and so is a byte-order mark before the first line. A file is refused, naming the line, when
// a value is not a number, a coercivity is negative, the supply ratio is not above 0, or a rule's
// yellow limit stands beyond its red one for the rule's direction.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "engine/design_rules.h"

namespace tessavar {

struct RulesParse {
  std::optional<RuleSettings> settings;
  std::string error;  // "FILE:LINE: message" or "FILE: message"; empty when settings is set
};

// Parses the text of a rules file; fileName only names the file in messages.
RulesParse ParseRulesText(std::string_view text, std::string_view fileName);

RulesParse ReadRulesFile(const std::string& path);

}  // namespace tessavar
