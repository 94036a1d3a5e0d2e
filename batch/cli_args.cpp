/*
 * Turns command-line words into CliArgs in two passes. First, each word is matched against the
 * CliOptions table and handed to that option's handler with its value word (or the text after -j).
 * The handler fills the shared CliParseState and may reject the word. Words not starting with '-'
 * collect as design paths. Then whole-line rules run: help and version end parsing at once,
 * --list-materials must stand nearly alone, and StoreConflict and ExportConflict reject mixes of
 * modes. Failures of the sweep, picture, file, store and search options carry exportUsage set; the
 * others do not.
 */
#include "batch/cli_args.h"

#include <algorithm>
#include <charconv>

namespace tessavar {

namespace {

// Accepts only a whole decimal int: empty text, trailing characters as in "4x", or a value outside
// int range give nullopt. A leading '-' parses, so "-3" gives -3 and callers check the range
// themselves.
std::optional<int> IntOf(std::string_view text) {
  int v = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return v;
}

// "WxH", both sides 1..kMaxPictureSide.
bool ParsePictureSize(const std::string& text, CliArgs& cli) {
  // Splits at the first 'x': "513x281" gives 513 and 281. "513x" and "x281" fail in IntOf, and
  // "5x5x5" fails because "5x5" is not a whole number. cli is written only after both sides pass.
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
  // Any one of the three picture files counts as asking for pictures.
  const bool pictures = !cli.png.empty() || !cli.svg.empty() || !cli.pdf.empty();
  // The modes are tested in a fixed order (calibrate, then optimize, then sweep), so a line mixing
  // them gets the first mode's message. Only without all three do the single-run rules at the end
  // apply.
  if (!cli.calibrate.empty()) {
    if (!cli.sweeps.empty() || cli.outputGiven || pictures || sizeGiven || cli.gbk || cli.threads || cli.shard ||
        cli.options.check || !cli.rulesPath.empty() || !cli.optimize.empty()) {
      return "--calibrate goes only with --csv, --recalc and --date";
    }
    // The fit produces the factors, so a factors file given alongside is refused rather than
    // ignored.
    if (!cli.factors.empty()) return "--calibrate fits the factors; leave out --factors";
    return {};
  }
  if (!cli.optimize.empty()) {
    // Unlike calibration, a search accepts -j, --rules and --factors, but not --csv or --torque.
    if (!cli.sweeps.empty() || cli.outputGiven || pictures || sizeGiven || cli.gbk || cli.shard || cli.csv ||
        cli.options.check || !cli.options.torques.empty()) {
      return "--optimize goes only with -j, --rules, --factors, --recalc and --date";
    }
    return {};
  }
  if (!cli.sweeps.empty()) {
    if (cli.options.check) return "--sweep does not go with --check (the sweep's CSV has the rules columns)";
    if (cli.outputGiven) return "--sweep does not go with --dump, --summary or --chart";
    if (!cli.options.torques.empty()) return "--sweep does not go with --torque";
    if (cli.gbk) return "--sweep writes UTF-8 CSV; leave out --gbk";
    if (pictures || sizeGiven) return "--sweep does not go with --png, --svg, --pdf or --size";
    // A grid whose size is 0 is taken as the over-limit case the message names; the grid is built
    // here only to count it.
    if (SweepGrid(cli.sweeps).size() == 0) return "the sweep has more than 1000000 variants";
    return {};
  }
  // Reached only without calibrate, optimize or sweep, so threads or a shard would have nothing to
  // split.
  if (cli.threads || cli.shard) return "-j and --shard go with --sweep";
  if (!cli.rulesPath.empty() && !cli.options.check) return "--rules goes with --check or --sweep";
  // Without a sweep, --csv is allowed only when the output is the chart.
  if (cli.csv && cli.options.output != BatchOutput::Chart) return "--csv goes with --sweep or --chart";
  if (cli.csv && cli.gbk) return "--csv writes UTF-8; leave out --gbk";
  if (cli.csv && cli.options.check) return "--csv does not go with --check";
  // --size alone is refused, so a size is never given without a picture to draw.
  if (sizeGiven && !pictures) return "--size goes with --png, --svg or --pdf";
  return {};
}

// The rules of --store, --record, --list and --compare; empty when they agree.
std::string StoreConflict(const CliArgs& cli) {
  // Options of the other modes (sweep, calibrate, pictures, threads, shard, search); none of them
  // may join --compare.
  const bool others = !cli.sweeps.empty() || !cli.calibrate.empty() || !cli.png.empty() || !cli.svg.empty() ||
                      !cli.pdf.empty() || cli.threads || cli.shard || !cli.optimize.empty();
  if (cli.compare) {
    // Designs come from files and --record numbers together: one file and two records make three,
    // which is accepted.
    const std::size_t count = cli.designPaths.size() + cli.records.size();
    if (count < 2 || count > 4) return "--compare takes 2 to 4 designs (files, or --record N of the --store)";
    if (!cli.records.empty() && cli.storePath.empty()) return "--record needs --store FILE";
    if (cli.list) return "--list does not go with --compare";
    if (others || cli.outputGiven || cli.options.check || cli.gbk || !cli.options.torques.empty())
      return "--compare goes only with --csv, --recalc, --date, --factors and --store/--record";
    return {};
  }
  // --list reads the whole store, so it takes neither record numbers nor design files.
  if (cli.list) {
    if (cli.storePath.empty()) return "--list needs --store FILE";
    if (!cli.records.empty() || !cli.designPaths.empty()) return "--list lists the whole store; leave out --record and the design file";
    return {};
  }
  // Outside --compare and --list, a store runs exactly one record: "--record 3 --record 5" is
  // refused by the next check.
  if (!cli.records.empty() && cli.storePath.empty()) return "--record needs --store FILE";
  if (!cli.storePath.empty()) {
    if (cli.records.size() != 1) return "--store needs --record N (or --list, or --compare)";
    if (!cli.designPaths.empty()) return "run either a design file or --store FILE --record N";
  }
  return {};
}

}  // namespace

namespace {

using Handled = std::optional<CliError>;

// The two failure kinds differ only in exportUsage, which FailExport sets.
Handled Fail(std::string message) { return CliError{std::move(message), false}; }
Handled FailExport(std::string message) { return CliError{std::move(message), true}; }

// Every handler gets the parse state, the word as spelled, and the value word or null; returning
// nullopt accepts it. Flag options ignore the value, and since they declare no argument the loop
// never passes one.
Handled TakeHelp(CliParseState& s, const std::string&, const std::string*) {
  s.cli.help = true;
  return std::nullopt;
}

Handled TakeVersion(CliParseState& s, const std::string&, const std::string*) {
  s.cli.version = true;
  return std::nullopt;
}

Handled TakeDate(CliParseState& s, const std::string&, const std::string* v) {
  // A null value means --date was the last word on the line.
  if (!v) return Fail("--date needs a date MM-DD-YYYY");
  if (s.cli.date) return Fail("--date given twice");
  if (!IsSheetDate(*v)) return Fail("--date \"" + *v + "\" does not look like MM-DD-YYYY");
  s.cli.date = *v;
  return std::nullopt;
}

// Torques stay as text, in the given order; repeating --torque adds more, and nothing here checks
// their numbers.
Handled TakeTorque(CliParseState& s, const std::string&, const std::string* v) {
  if (!v) return Fail("--torque needs a torque in g·cm");
  s.cli.options.torques.push_back(*v);
  return std::nullopt;
}

Handled TakeRecalc(CliParseState& s, const std::string&, const std::string*) {
  s.cli.options.recalc = true;
  return std::nullopt;
}

// --dump, --summary and --chart: one of them.
Handled TakeOutput(CliParseState& s, const std::string& spelling, const std::string*) {
  // The chosen flag, not the output value, detects a repeat, so even "--dump --dump" fails. Any
  // spelling other than --dump and --summary maps to Chart, which holds because only those three
  // options route here.
  if (s.outputChosen) return Fail("choose one of --dump, --summary and --chart");
  s.outputChosen = true;
  s.cli.options.output = spelling == "--dump"      ? BatchOutput::Dump
                         : spelling == "--summary" ? BatchOutput::Summary
                                                   : BatchOutput::Chart;
  return std::nullopt;
}

Handled TakeCheck(CliParseState& s, const std::string&, const std::string*) {
  s.cli.options.check = true;
  return std::nullopt;
}

Handled TakeRules(CliParseState& s, const std::string&, const std::string* v) {
  if (!v || v->empty()) return Fail("--rules needs a file name");
  if (!s.cli.rulesPath.empty()) return Fail("--rules given twice");
  s.cli.rulesPath = *v;
  return std::nullopt;
}

Handled TakeModel(CliParseState& s, const std::string&, const std::string* v) {
  if (!v) return Fail("--model needs classic or consistent");
  if (s.cli.model) return Fail("--model given twice");
  // The name is stored before it is checked; on an unknown name the model stays empty and the
  // whole parse ends with this failure.
  s.cli.model = ModelOfName(*v);
  if (!s.cli.model) return Fail("--model \"" + *v + "\" is not classic or consistent");
  return std::nullopt;
}

Handled TakeOptimize(CliParseState& s, const std::string&, const std::string* v) {
  if (!v || v->empty()) return FailExport("--optimize needs a problem file");
  if (!s.cli.optimize.empty()) return FailExport("--optimize given twice");
  s.cli.optimize = *v;
  return std::nullopt;
}

Handled TakeGbk(CliParseState& s, const std::string&, const std::string*) {
  s.cli.gbk = true;
  return std::nullopt;
}

Handled TakeSweep(CliParseState& s, const std::string&, const std::string* v) {
  if (!v) return FailExport("--sweep needs NAME=FROM:TO:STEP");
  SweepAxisParse axis = ParseSweepAxis(*v);
  if (!axis.axis) return FailExport(axis.error);
  // Each axis name may appear once. Accepted axes keep their order, which sets which axis varies
  // slowest.
  for (const SweepAxis& other : s.cli.sweeps) {
    if (other.name == axis.axis->name) return FailExport("--sweep " + other.name + " given twice");
  }
  s.cli.sweeps.push_back(std::move(*axis.axis));
  return std::nullopt;
}

Handled TakeCsv(CliParseState& s, const std::string&, const std::string*) {
  s.cli.csv = true;
  return std::nullopt;
}

// -j N, or -jN (the value is then the text after -j).
Handled TakeThreads(CliParseState& s, const std::string&, const std::string* v) {
  // "-j 8" and "-j8" both reach here with "8". 0, negatives and text are refused, and the cast to
  // unsigned happens only after the sign check.
  if (!v) return FailExport("-j needs a number of threads");
  const auto n = IntOf(*v);
  if (!n || *n < 1 || static_cast<unsigned>(*n) > kMaxThreads) {
    return FailExport("-j \"" + *v + "\" is not a number of threads from 1 to 1024");
  }
  s.cli.threads = static_cast<unsigned>(*n);
  return std::nullopt;
}

Handled TakeShard(CliParseState& s, const std::string&, const std::string* v) {
  if (!v) return FailExport("--shard needs I/N");
  // ParseShard's result is stored directly, so a failed parse leaves shard empty and ends the
  // parse.
  s.cli.shard = ParseShard(*v);
  if (!s.cli.shard) return FailExport("--shard \"" + *v + "\" is not I/N with 0 <= I < N");
  return std::nullopt;
}

// The options that name one output or input file each: --png, --svg, --pdf, --calibrate, --factors, --store.
std::string& FileOf(CliArgs& cli, const std::string& spelling) {
  if (spelling == "--png") return cli.png;
  if (spelling == "--svg") return cli.svg;
  if (spelling == "--pdf") return cli.pdf;
  if (spelling == "--calibrate") return cli.calibrate;
  if (spelling == "--factors") return cli.factors;
  return cli.storePath;
}

// A second occurrence fails even when it names the same file again.
Handled TakeFile(CliParseState& s, const std::string& spelling, const std::string* v) {
  std::string& file = FileOf(s.cli, spelling);
  if (!v || v->empty()) return FailExport(spelling + " needs a file name");
  if (!file.empty()) return FailExport(spelling + " given twice");
  file = *v;
  return std::nullopt;
}

// ParsePictureSize writes width and height only after both sides pass. sizeGiven records the
// option for ExportConflict, which refuses a size without a picture.
Handled TakeSize(CliParseState& s, const std::string&, const std::string* v) {
  if (!v) return FailExport("--size needs WxH in pixels");
  if (!ParsePictureSize(*v, s.cli)) return FailExport("--size \"" + *v + "\" is not WxH (1 to 20000 pixels each)");
  s.sizeGiven = true;
  return std::nullopt;
}

Handled TakeRecord(CliParseState& s, const std::string&, const std::string* v) {
  // Numbers may repeat and collect in order; 0 is accepted, negatives and text are not.
  // StoreConflict later decides how many are allowed.
  const std::optional<int> n = v ? IntOf(*v) : std::nullopt;
  if (!n || *n < 0) return FailExport("--record needs the number (编号) of a stored design");
  s.cli.records.push_back(*n);
  return std::nullopt;
}

Handled TakeList(CliParseState& s, const std::string&, const std::string*) {
  s.cli.list = true;
  return std::nullopt;
}

Handled TakeCompare(CliParseState& s, const std::string&, const std::string*) {
  s.cli.compare = true;
  return std::nullopt;
}

Handled TakeMaterials(CliParseState& s, const std::string&, const std::string* v) {
  if (!v || v->empty()) return Fail("--materials needs a file name");
  if (!s.cli.materialsPath.empty()) return Fail("--materials given twice");
  s.cli.materialsPath = *v;
  return std::nullopt;
}

Handled TakeListMaterials(CliParseState& s, const std::string&, const std::string*) {
  s.cli.listMaterials = true;
  return std::nullopt;
}

// Whether a command-line word is one of the option's spellings ("-h, --help" has two).
bool Spells(const CliOption& option, std::string_view word) {
  // Walks the spellings separated by ", ": for "-h, --help" it compares "-h", then "--help". After
  // the last spelling, names becomes empty and the loop ends.
  std::string_view names = option.name;
  while (!names.empty()) {
    const std::size_t comma = names.find(", ");
    if (names.substr(0, comma) == word) return true;
    names = comma == std::string_view::npos ? std::string_view() : names.substr(comma + 2);
  }
  return false;
}

}  // namespace

// Built once on first use. Its order is both the matching order of ParseCommandLine and the
// listing order of --help. An empty argument string marks a flag that takes no value word.
const std::vector<CliOption>& CliOptions() {
  static const std::vector<CliOption> options = {
      {"--date", "MM-DD-YYYY", "date printed on the sheet (default: today)", TakeDate},
      {"--torque", "T", "then the performance at the chosen torque T (g·cm); repeat for more, in order", TakeTorque},
      {"--recalc", "", "then recalculate once with the four winding boxes as the run left them", TakeRecalc},
      {"--dump", "", "print every record field the run set, name=value, instead of the sheet", TakeOutput},
      {"--summary", "", "print the performance window's result lines instead of the sheet", TakeOutput},
      {"--chart", "", "print the working-characteristic chart's points and axis labels", TakeOutput},
      {"--check", "", "print the design rules of the rated point (id, level, value, limits), not the sheet",
       TakeCheck},
      {"--rules", "FILE", "take the design rules' limits from FILE (the program's design-rules.ini)", TakeRules},
      {"--model", "classic|consistent", "the calculation model, over the design's model= line (default classic)",
       TakeModel},
      {"--gbk", "", "write the sheet (standard output) in GBK instead of UTF-8", TakeGbk},
      {"--sweep", "NAME=FROM:TO:STEP", "vary one box over a range; repeat for a grid, the first varies slowest",
       TakeSweep},
      {"--csv", "", "CSV output: the sweep's table, or with --chart the chart's points", TakeCsv},
      {"-j", "N", "threads of a sweep or a design search (default: one per core)", TakeThreads},
      {"--shard", "I/N", "run only the sweep's variants I, I+N, I+2N, ... (0 <= I < N)", TakeShard},
      {"--png", "FILE", "draw the chart as the performance window does, as a PNG picture", TakeFile},
      {"--svg", "FILE", "draw the chart as an SVG picture", TakeFile},
      {"--pdf", "FILE", "draw the chart as a PDF page", TakeFile},
      {"--size", "WxH", "size of the chart pictures in pixels (default 513x281)", TakeSize},
      {"--calibrate", "MEASURED.csv",
       "fit the calibration factors to bench points (U,T,n,I; one or several voltages) and print them with\n"
       "                          their standard errors and the fit's rms",
       TakeFile},
      {"--factors", "FILE",
       "apply the calibration factors of FILE (cal.NAME=value lines) to the run; they replace the design's\n"
       "                          own cal.* lines whole (a factor FILE leaves out is at its default)",
       TakeFile},
      {"--optimize", "PROBLEM.ini", "search the boxes the problem varies for the best design; print it",
       TakeOptimize},
      {"--store", "FILE", "the design store (vokt.mdb) for --record and --list", TakeFile},
      {"--record", "N", "run the stored design numbered N (编号) as 重算 then 下一步 would", TakeRecord},
      {"--list", "", "print number, model and sheet date of every stored design", TakeList},
      {"--compare", "", "print 2 to 4 designs (files, --record N) side by side; with --csv as CSV", TakeCompare},
      {"--materials", "FILE", "the materials library of the grades and lamination curves (default: the shipped one)",
       TakeMaterials},
      {"--list-materials", "", "print every material of the library: kind, name, key=value pairs", TakeListMaterials},
      {"-h, --help", "", "show this help and end", TakeHelp},
      {"--version", "", "show the version and end", TakeVersion},
  };
  return options;
}

namespace {

// One --help line: the option and its argument, then its text from the 27th column.
std::string OptionLine(const CliOption& option) {
  std::string left = std::string("  ") + option.name;
  if (*option.argument) left += std::string(" ") + option.argument;
  // Pads to at least 26 characters and always leaves two spaces before the text: "  --csv" grows
  // from 7 to 26, while "  --model classic|consistent" (28) only gains two spaces. Second lines of
  // multi-line texts in the table start with 26 spaces to line up.
  left.resize(std::max<std::size_t>(left.size() + 2, 26), ' ');
  return left + option.text + "\n";
}

}  // namespace

// Built from kUsage, kExportUsage, each table entry in order, and fixed paragraphs on exit codes
// and calibration factors.
std::string HelpText() {
  std::string text = std::string(kUsage) + "\n" + kExportUsage +
                     "\n\nRuns one design file through the design calculation, as the design windows do; the design "
                     "sheet\ngoes to standard output unless an option below chooses another output.\n\nOptions:\n";
  for (const CliOption& option : CliOptions()) text += OptionLine(option);
  text +=
      "\nExit status: 0 done, 2 stopped by a check of the design (its report on standard error),\n"
      "1 a usage or file error, 3 measured points refused by --calibrate, 4 no design of --optimize\n"
      "kept the constraints.\n"
      "\nCalibration factors (cal.phi, cal.ct, cal.r, cal.ujb, cal.p0) come from the design file's cal.* lines or,\n"
      "with --factors, from that file alone. A factor given twice in one file is refused naming both lines;\n"
      "a factor outside the fit's own bounds (scales 0.3 to 3, brush drop 0 to Un/2; cal.ct 1 in the\n"
      "consistent model) is refused naming its line.\n";
  return text;
}

std::string PicturesHelpText() {
  std::string text =
      "usage: tessavar-calc-pictures DESIGN [--png FILE] [--svg FILE] [--pdf FILE] [--size WxH] [tessavar-calc options]\n"
      "\n"
      "Draws the working-characteristic chart of one design as pictures, as the performance window draws it\n"
      "(through Qt, without a display). tessavar-calc hands every command line with --png, --svg or --pdf to\n"
      "this program, which runs it as tessavar-calc would (tessavar-calc --help lists the other options) and\n"
      "writes the pictures after the other output.\n\nPicture options:\n";
  // Only the picture options, help and version are listed. Names are compared whole, so "-h,
  // --help" must match the table entry exactly.
  for (const CliOption& option : CliOptions()) {
    const std::string_view name = option.name;
    if (name == "--png" || name == "--svg" || name == "--pdf" || name == "--size" || name == "-h, --help" ||
        name == "--version")
      text += OptionLine(option);
  }
  text += "\nExit status: as tessavar-calc; 1 also when a picture cannot be written.\n";
  return text;
}

bool IsSheetDate(const std::string& text) {
  // Only the shape is checked: two-digit month 1..12, day 1..31 regardless of month, and any four
  // digits for the year. So the 31st of a 30-day month passes.
  if (text.size() != 10 || text[2] != '-' || text[5] != '-') return false;
  for (std::size_t i : {0, 1, 3, 4, 6, 7, 8, 9}) {
    if (text[i] < '0' || text[i] > '9') return false;
  }
  const int month = (text[0] - '0') * 10 + (text[1] - '0');
  const int day = (text[3] - '0') * 10 + (text[4] - '0');
  return month >= 1 && month <= 12 && day >= 1 && day <= 31;
}

CliParse ParseCommandLine(const std::vector<std::string>& args) {
  CliParseState state;
  CliArgs& cli = state.cli;
  const auto fail = [](std::string message) { return CliParse{std::nullopt, std::move(message)}; };
  const auto failExport = [](std::string message) { return CliParse{std::nullopt, std::move(message), true}; };
  bool haveDesign = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // "-jN" carries its value in the same word.
    const bool joinedThreads = a.size() > 2 && a.rfind("-j", 0) == 0;
    const std::string spelling = joinedThreads ? std::string("-j") : a;
    const auto& options = CliOptions();
    const auto option =
        std::find_if(options.begin(), options.end(), [&](const CliOption& o) { return Spells(o, spelling); });
    if (option != options.end()) {
      std::string joined;
      const std::string* value = nullptr;
      if (joinedThreads) {
        joined = a.substr(2);
        value = &joined;
      } else if (*option->argument && i + 1 < args.size()) {
        value = &args[++i];
      }
      if (Handled error = option->handler(state, spelling, value)) {
        return CliParse{std::nullopt, std::move(error->message), error->exportUsage};
      }
    } else if (a.size() > 1 && a[0] == '-') {
      return fail("unknown option \"" + a + "\"");
    } else {
      // designPath keeps the first file; designPaths keeps them all, for --compare and for the
      // one-file check below.
      if (!haveDesign) cli.designPath = a;
      cli.designPaths.push_back(a);
      haveDesign = true;
    }
  }
  const bool sizeGiven = state.sizeGiven;
  const bool outputChosen = state.outputChosen;
  // Help and version win over every other word, even conflicting ones, because nothing after this
  // point is checked for them.
  if (cli.help || cli.version) return CliParse{std::move(cli), {}};  // nothing else is done
  if (cli.listMaterials) {
    // args.size() counts every word: 1 for --list-materials alone, 3 with "--materials FILE" in
    // any order. Any other word, even a second --list-materials, is refused.
    if (args.size() != (cli.materialsPath.empty() ? 1u : 3u)) return fail("--list-materials goes only with --materials FILE");
    return CliParse{std::move(cli), {}};
  }
  // StoreConflict reads outputGiven, so it must be set before that check.
  cli.outputGiven = outputChosen;
  if (std::string conflict = StoreConflict(cli); !conflict.empty()) return failExport(std::move(conflict));
  if (cli.designPaths.size() > 1 && !cli.compare) {
    return fail("one design file only (\"" + cli.designPaths[0] + "\" and \"" + cli.designPaths[1] + "\")");
  }
  // A store or a comparison supplies the designs, so no file is required; StoreConflict has
  // already counted what --compare gets.
  if (!cli.storePath.empty() || cli.compare) haveDesign = true;
  if (!haveDesign) return fail("no design file given");
  cli.outputGiven = outputChosen;
  // --check on its own prints the rules alone, not the sheet.
  if (cli.options.check && !outputChosen) cli.options.output = BatchOutput::None;
  // --compare and --list were fully checked by StoreConflict, so ExportConflict runs only for the
  // other modes.
  if (std::string conflict = cli.compare || cli.list ? std::string() : ExportConflict(cli, sizeGiven);
      !conflict.empty()) {
    return failExport(std::move(conflict));
  }
  return CliParse{std::move(cli), {}};
}

}  // namespace tessavar
