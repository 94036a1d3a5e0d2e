/*
 * Parses the batch command's arguments in one left-to-right pass into CliArgs and stops at the
 * first usage error, which yields no args and a message. Options may come in any order around the
 * single design path. --torque may repeat and keeps its order, while --date and the output mode
 * may each be given only once.
 */
#include "tools/cli_args.h"

namespace tessavar {

// Checks the shape MM-DD-YYYY, month first. The year is only checked for digits, and the day only
// for 01-31 whatever the month, so "02-31-2024" passes.
bool IsSheetDate(const std::string& text) {
  if (text.size() != 10 || text[2] != '-' || text[5] != '-') return false;
  for (std::size_t i : {0, 1, 3, 4, 6, 7, 8, 9}) {
    if (text[i] < '0' || text[i] > '9') return false;
  }
  const int month = (text[0] - '0') * 10 + (text[1] - '0');
  const int day = (text[3] - '0') * 10 + (text[4] - '0');
  return month >= 1 && month <= 12 && day >= 1 && day <= 31;
}

CliParse ParseCommandLine(const std::vector<std::string>& args) {
  CliArgs cli;
  const auto fail = [](std::string message) { return CliParse{std::nullopt, std::move(message)}; };
  bool outputChosen = false;
  bool haveDesign = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Consumes the next argument by advancing i, so the loop skips it. A value-taking option given
    // last gets null.
    const auto value = [&]() -> const std::string* { return i + 1 < args.size() ? &args[++i] : nullptr; };
    if (a == "--help" || a == "-h") {
      cli.help = true;
    } else if (a == "--date") {
      const std::string* v = value();
      if (!v) return fail("--date needs a date MM-DD-YYYY");
      if (cli.date) return fail("--date given twice");
      if (!IsSheetDate(*v)) return fail("--date \"" + *v + "\" does not look like MM-DD-YYYY");
      cli.date = *v;
    } else if (a == "--torque") {
      const std::string* v = value();
      if (!v) return fail("--torque needs a torque in g·cm");
      cli.options.torques.push_back(*v);
    } else if (a == "--recalc") {
      cli.options.recalc = true;
    } else if (a == "--dump" || a == "--summary" || a == "--chart") {
      // Any second mode fails, even the same flag twice.
      if (outputChosen) return fail("choose one of --dump, --summary and --chart");
      outputChosen = true;
      cli.options.output = a == "--dump"      ? BatchOutput::Dump
                           : a == "--summary" ? BatchOutput::Summary
                                              : BatchOutput::Chart;
    } else if (a == "--gbk") {
      cli.gbk = true;
    } else if (a.size() > 1 && a[0] == '-') {
      return fail("unknown option \"" + a + "\"");
    } else {
      if (haveDesign) return fail("one design file only (\"" + cli.designPath + "\" and \"" + a + "\")");
      cli.designPath = a;
      haveDesign = true;
    }
  }
  // --help alone is accepted without a design file.
  if (!haveDesign && !cli.help) return fail("no design file given");
  return CliParse{std::move(cli), {}};
}

}  // namespace tessavar
