#include "batch/cli_args.h"

#include <algorithm>
#include <charconv>

namespace tessavar {

namespace {

std::optional<int> IntOf(std::string_view text) {
  int v = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return v;
}

// "WxH", both sides 1..kMaxPictureSide.
bool ParsePictureSize(const std::string& text, CliArgs& cli) {
  const std::size_t x = text.find('x');
  if (x == std::string::npos) return false;
  const auto w = IntOf(std::string_view(text).substr(0, x));
  const auto h = IntOf(std::string_view(text).substr(x + 1));
  if (!w || !h || *w < 1 || *h < 1 || *w > kMaxPictureSide || *h > kMaxPictureSide) return false;
  cli.width = *w;
  cli.height = *h;
  return true;
}

// The rules between the sweep and export options and the others; empty when they agree.
std::string ExportConflict(const CliArgs& cli, bool sizeGiven) {
  const bool pictures = !cli.png.empty() || !cli.svg.empty() || !cli.pdf.empty();
  if (!cli.calibrate.empty()) {
    if (!cli.sweeps.empty() || cli.outputGiven || pictures || sizeGiven || cli.gbk || cli.threads || cli.shard ||
        cli.options.check || !cli.rulesPath.empty()) {
      return "--calibrate goes only with --csv, --recalc and --date";
    }
    if (!cli.factors.empty()) return "--calibrate fits the factors; leave out --factors";
    return {};
  }
  if (!cli.sweeps.empty()) {
    if (cli.options.check) return "--sweep does not go with --check (the sweep's CSV has the rules columns)";
    if (cli.outputGiven) return "--sweep does not go with --dump, --summary or --chart";
    if (!cli.options.torques.empty()) return "--sweep does not go with --torque";
    if (cli.gbk) return "--sweep writes UTF-8 CSV; leave out --gbk";
    if (pictures || sizeGiven) return "--sweep does not go with --png, --svg, --pdf or --size";
    if (SweepGrid(cli.sweeps).size() == 0) return "the sweep has more than 1000000 variants";
    return {};
  }
  if (cli.threads || cli.shard) return "-j and --shard go with --sweep";
  if (!cli.rulesPath.empty() && !cli.options.check) return "--rules goes with --check or --sweep";
  if (cli.csv && cli.options.output != BatchOutput::Chart) return "--csv goes with --sweep or --chart";
  if (cli.csv && cli.gbk) return "--csv writes UTF-8; leave out --gbk";
  if (cli.csv && cli.options.check) return "--csv does not go with --check";
  if (sizeGiven && !pictures) return "--size goes with --png, --svg or --pdf";
  return {};
}

// The rules of --store, --record, --list and --compare; empty when they agree.
std::string StoreConflict(const CliArgs& cli) {
  const bool others = !cli.sweeps.empty() || !cli.calibrate.empty() || !cli.png.empty() || !cli.svg.empty() ||
                      !cli.pdf.empty() || cli.threads || cli.shard;
  if (cli.compare) {
    const std::size_t count = cli.designPaths.size() + cli.records.size();
    if (count < 2 || count > 4) return "--compare takes 2 to 4 designs (files, or --record N of the --store)";
    if (!cli.records.empty() && cli.storePath.empty()) return "--record needs --store FILE";
    if (cli.list) return "--list does not go with --compare";
    if (others || cli.outputGiven || cli.options.check || cli.gbk || !cli.options.torques.empty())
      return "--compare goes only with --csv, --recalc, --date, --factors and --store/--record";
    return {};
  }
  if (cli.list) {
    if (cli.storePath.empty()) return "--list needs --store FILE";
    if (!cli.records.empty() || !cli.designPaths.empty()) return "--list lists the whole store; leave out --record and the design file";
    return {};
  }
  if (!cli.records.empty() && cli.storePath.empty()) return "--record needs --store FILE";
  if (!cli.storePath.empty()) {
    if (cli.records.size() != 1) return "--store needs --record N (or --list, or --compare)";
    if (!cli.designPaths.empty()) return "run either a design file or --store FILE --record N";
  }
  return {};
}

}  // namespace

const std::vector<CliOptionHelp>& CliOptions() {
  static const std::vector<CliOptionHelp> options = {
      {"--date", "MM-DD-YYYY", "date printed on the sheet (default: today)"},
      {"--torque", "T", "then the performance at the chosen torque T (g·cm); repeat for more, in order"},
      {"--recalc", "", "then recalculate once with the four winding boxes as the run left them"},
      {"--dump", "", "print every record field the run set, name=value, instead of the sheet"},
      {"--summary", "", "print the performance window's result lines instead of the sheet"},
      {"--chart", "", "print the working-characteristic chart's points and axis labels"},
      {"--gbk", "", "write the sheet (standard output) in GBK instead of UTF-8"},
      {"--sweep", "NAME=FROM:TO:STEP", "vary one box over a range; repeat for a grid, the first varies slowest"},
      {"--csv", "", "CSV output: the sweep's table, or with --chart the chart's points"},
      {"-j", "N", "threads of a sweep (default: one per core)"},
      {"--shard", "I/N", "run only the sweep's variants I, I+N, I+2N, ... (0 <= I < N)"},
      {"--png", "FILE", "draw the chart as the performance window does, as a PNG picture"},
      {"--svg", "FILE", "draw the chart as an SVG picture"},
      {"--pdf", "FILE", "draw the chart as a PDF page"},
      {"--size", "WxH", "size of the chart pictures in pixels (default 513x281)"},
      {"--calibrate", "MEASURED.csv",
       "fit the calibration factors to bench points (U,T,n,I; one or several voltages) and print them with\n"
       "                          their standard errors and the fit's rms"},
      {"--factors", "FILE",
       "apply the calibration factors of FILE (cal.NAME=value lines) to the run; they replace the design's\n"
       "                          own cal.* lines whole (a factor FILE leaves out is at its default)"},
      {"--store", "FILE", "the design store (vokt.mdb) for --record and --list"},
      {"--record", "N", "run the stored design numbered N (编号) as 重算 then 下一步 would"},
      {"--list", "", "print number, model and sheet date of every stored design"},
      {"--compare", "", "print 2 to 4 designs (files, --record N) side by side; with --csv as CSV"},
      {"-h, --help", "", "show this help and end"},
      {"--version", "", "show the version and end"},
  };
  return options;
}

std::string HelpText() {
  std::string text = std::string(kUsage) + "\n" + kExportUsage +
                     "\n\nRuns one design file through the design calculation, as the design windows do; the design "
                     "sheet\ngoes to standard output unless an option below chooses another output.\n\nOptions:\n";
  for (const CliOptionHelp& option : CliOptions()) {
    std::string left = std::string("  ") + option.name;
    if (*option.argument) left += std::string(" ") + option.argument;
    left.resize(std::max<std::size_t>(left.size() + 2, 26), ' ');
    text += left + option.text + "\n";
  }
  text +=
      "\nExit status: 0 done, 2 stopped by a check of the design (its report on standard error),\n"
      "1 a usage or file error, 3 measured points refused by --calibrate.\n"
      "\nCalibration factors (cal.phi, cal.ct, cal.r, cal.ujb, cal.p0) come from the design file's cal.* lines or,\n"
      "with --factors, from that file alone. A factor given twice in one file is refused naming both lines;\n"
      "a factor outside the fit's own bounds (scales 0.3 to 3, brush drop 0 to Un/2; cal.ct 1 in the\n"
      "consistent model) is refused naming its line.\n";
  return text;
}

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
  const auto failExport = [](std::string message) { return CliParse{std::nullopt, std::move(message), true}; };
  bool sizeGiven = false;
  bool outputChosen = false;
  bool haveDesign = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    const auto value = [&]() -> const std::string* { return i + 1 < args.size() ? &args[++i] : nullptr; };
    if (a == "--help" || a == "-h") {
      cli.help = true;
    } else if (a == "--version") {
      cli.version = true;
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
      if (outputChosen) return fail("choose one of --dump, --summary and --chart");
      outputChosen = true;
      cli.options.output = a == "--dump"      ? BatchOutput::Dump
                           : a == "--summary" ? BatchOutput::Summary
                                              : BatchOutput::Chart;
    } else if (a == "--check") {
      cli.options.check = true;
    } else if (a == "--rules") {
      const std::string* v = value();
      if (!v || v->empty()) return fail("--rules needs a file name");
      if (!cli.rulesPath.empty()) return fail("--rules given twice");
      cli.rulesPath = *v;
    } else if (a == "--gbk") {
      cli.gbk = true;
    } else if (a == "--sweep") {
      const std::string* v = value();
      if (!v) return failExport("--sweep needs NAME=FROM:TO:STEP");
      SweepAxisParse axis = ParseSweepAxis(*v);
      if (!axis.axis) return failExport(axis.error);
      for (const SweepAxis& other : cli.sweeps) {
        if (other.name == axis.axis->name) return failExport("--sweep " + other.name + " given twice");
      }
      cli.sweeps.push_back(std::move(*axis.axis));
    } else if (a == "--csv") {
      cli.csv = true;
    } else if (a == "-j" || (a.rfind("-j", 0) == 0 && a.size() > 2)) {
      const std::string* v = a.size() > 2 ? &a : value();
      if (!v) return failExport("-j needs a number of threads");
      const std::string_view text = a.size() > 2 ? std::string_view(a).substr(2) : std::string_view(*v);
      const auto n = IntOf(text);
      if (!n || *n < 1 || static_cast<unsigned>(*n) > kMaxThreads) {
        return failExport("-j \"" + std::string(text) + "\" is not a number of threads from 1 to 1024");
      }
      cli.threads = static_cast<unsigned>(*n);
    } else if (a == "--shard") {
      const std::string* v = value();
      if (!v) return failExport("--shard needs I/N");
      cli.shard = ParseShard(*v);
      if (!cli.shard) return failExport("--shard \"" + *v + "\" is not I/N with 0 <= I < N");
    } else if (a == "--png" || a == "--svg" || a == "--pdf") {
      std::string& file = a == "--png" ? cli.png : a == "--svg" ? cli.svg : cli.pdf;
      const std::string* v = value();
      if (!v || v->empty()) return failExport(a + " needs a file name");
      if (!file.empty()) return failExport(a + " given twice");
      file = *v;
    } else if (a == "--calibrate" || a == "--factors") {
      std::string& file = a == "--calibrate" ? cli.calibrate : cli.factors;
      const std::string* v = value();
      if (!v || v->empty()) return failExport(a + " needs a file name");
      if (!file.empty()) return failExport(a + " given twice");
      file = *v;
    } else if (a == "--size") {
      const std::string* v = value();
      if (!v) return failExport("--size needs WxH in pixels");
      if (!ParsePictureSize(*v, cli)) {
        return failExport("--size \"" + *v + "\" is not WxH (1 to 20000 pixels each)");
      }
      sizeGiven = true;
    } else if (a == "--store") {
      const std::string* v = value();
      if (!v || v->empty()) return failExport("--store needs a file name");
      if (!cli.storePath.empty()) return failExport("--store given twice");
      cli.storePath = *v;
    } else if (a == "--record") {
      const std::string* v = value();
      const std::optional<int> n = v ? IntOf(*v) : std::nullopt;
      if (!n || *n < 0) return failExport("--record needs the number (编号) of a stored design");
      cli.records.push_back(*n);
    } else if (a == "--list") {
      cli.list = true;
    } else if (a == "--compare") {
      cli.compare = true;
    } else if (a.size() > 1 && a[0] == '-') {
      return fail("unknown option \"" + a + "\"");
    } else {
      if (!haveDesign) cli.designPath = a;
      cli.designPaths.push_back(a);
      haveDesign = true;
    }
  }
  if (cli.help || cli.version) return CliParse{std::move(cli), {}};  // nothing else is done
  cli.outputGiven = outputChosen;
  if (std::string conflict = StoreConflict(cli); !conflict.empty()) return failExport(std::move(conflict));
  if (cli.designPaths.size() > 1 && !cli.compare) {
    return fail("one design file only (\"" + cli.designPaths[0] + "\" and \"" + cli.designPaths[1] + "\")");
  }
  if (!cli.storePath.empty() || cli.compare) haveDesign = true;
  if (!haveDesign) return fail("no design file given");
  cli.outputGiven = outputChosen;
  // --check on its own prints the rules alone, not the sheet.
  if (cli.options.check && !outputChosen) cli.options.output = BatchOutput::None;
  if (std::string conflict = cli.compare || cli.list ? std::string() : ExportConflict(cli, sizeGiven);
      !conflict.empty()) {
    return failExport(std::move(conflict));
  }
  return CliParse{std::move(cli), {}};
}

}  // namespace tessavar
