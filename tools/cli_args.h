// The batch command's command line.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "tools/batch_run.h"

namespace tessavar {

struct CliArgs {
  std::string designPath;
  std::optional<std::string> date;  // none: today
  BatchOptions options;             // date filled in by the caller
  bool gbk = false;
  bool help = false;
};

struct CliParse {
  std::optional<CliArgs> args;
  std::string error;  // usage error; empty when args is set
};

inline constexpr const char* kUsage =
    "usage: tessavar-calc DESIGN [--date MM-DD-YYYY] [--torque T]... [--recalc] "
    "[--dump | --summary | --chart] [--gbk]";

CliParse ParseCommandLine(const std::vector<std::string>& args);

// Whether text looks like a date MM-DD-YYYY (month 01-12, day 01-31).
bool IsSheetDate(const std::string& text);

}  // namespace tessavar
