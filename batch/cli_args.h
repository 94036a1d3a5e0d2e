// The batch command's command line.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "batch/batch_run.h"
#include "batch/sweep.h"

namespace tessavar {

struct CliArgs {
  std::string designPath;
  std::optional<std::string> date;  // none: today
  BatchOptions options;             // date filled in by the caller
  bool gbk = false;
  bool help = false;     // --help: the usage and every option, nothing else done
  bool version = false;  // --version: the version, nothing else done
  bool outputGiven = false;  // --dump, --summary or --chart given
  std::string rulesPath;     // --rules FILE: the design rules' limits; empty: the defaults
  std::optional<CalcModel> model;  // --model classic|consistent, over the design's own line

  // Sweeps and exports.
  std::vector<SweepAxis> sweeps;   // in the order given: the first varies slowest
  bool csv = false;                // CSV on standard output (the sweep, or the chart's points)
  std::optional<unsigned> threads; // -j N; none: one per core
  std::optional<SweepShard> shard;
  std::string png, svg, pdf;       // chart pictures to write; empty: none
  int width = 513, height = 281;   // --size WxH of the pictures, pixels

  // Calibration.
  std::string calibrate;  // --calibrate MEASURED.csv: fit the factors and print them
  std::string factors;    // --factors FILE: "cal.*" lines applied to the run, sweep or chart

  // Stored designs and comparisons.
  std::string storePath;             // --store FILE: the design store
  std::vector<long> records;         // --record N (by number); more than one only with --compare
  bool list = false;                 // --list: number, model and date of each stored design
  bool compare = false;              // --compare: the designs side by side
  std::vector<std::string> designPaths;  // every design file given, in order (designPath is the first)

  // Materials library.
  std::string materialsPath;  // --materials FILE: the library; empty: the shipped one
  bool listMaterials = false; // --list-materials: one line per material of the library
  std::shared_ptr<const MaterialLibrary> materials;  // the library read, filled in by the caller
  // Design search.
  std::string optimize;  // --optimize PROBLEM.ini: search the boxes the problem varies
};

struct CliParse {
  std::optional<CliArgs> args;
  std::string error;  // usage error; empty when args is set
  bool exportUsage = false;  // the error concerns the sweep or export options
};

inline constexpr const char* kUsage =
    "usage: tessavar-calc DESIGN [--date MM-DD-YYYY] [--torque T]... [--recalc] "
    "[--dump | --summary | --chart] [--check] [--rules FILE] [--model classic|consistent] [--gbk]";

// The forms of the sweep and export options, for their usage messages.
inline constexpr const char* kExportUsage =
    "       tessavar-calc DESIGN --sweep NAME=FROM:TO:STEP [--sweep ...] [--csv] [-j N] [--shard I/N] [--recalc]\n"
    "       tessavar-calc DESIGN [--chart --csv] [--png FILE] [--svg FILE] [--pdf FILE] [--size WxH]\n"
    "       tessavar-calc DESIGN --calibrate MEASURED.csv [--csv] [--recalc]\n"
    "       tessavar-calc DESIGN --optimize PROBLEM.ini [-j N] [--rules FILE] [--recalc]\n"
    "       tessavar-calc DESIGN --factors FILE [any of the above but --calibrate]\n"
    "       tessavar-calc --store FILE --record N [the options of one run]\n"
    "       tessavar-calc --store FILE --list\n"
    "       tessavar-calc A.design B.design [--store FILE --record N]... --compare [--csv] [--date MM-DD-YYYY]\n"
    "       tessavar-calc --list-materials [--materials FILE]";

// What the parser has gathered so far; each option's handler adds its part.
struct CliParseState {
  CliArgs cli;
  bool sizeGiven = false;     // --size given
  bool outputChosen = false;  // one of --dump, --summary, --chart given
};

// A usage error from one option's handler.
struct CliError {
  std::string message;
  bool exportUsage = false;  // the error concerns the sweep or export options
};

// One option of the command line: how --help lists it and what it does.
struct CliOption {
  const char* name;      // "--torque", or "-h, --help" for one with two spellings
  const char* argument;  // "T", or "" for a flag
  const char* text;      // the --help line
  // spelling: the spelling given; value: the option's argument, null when the command line ends
  // before it (always null for a flag). Returns the usage error, if any.
  std::optional<CliError> (*handler)(CliParseState& state, const std::string& spelling, const std::string* value);
};

// Every option the command line knows, in the order --help lists them.
const std::vector<CliOption>& CliOptions();

// What --help prints: usage, one line per option, exit codes.
std::string HelpText();

// What tessavar-calc-pictures --help prints: what that program is for and its picture options
// (the other options are tessavar-calc's).
std::string PicturesHelpText();

// Largest side of a chart picture in pixels.
inline constexpr int kMaxPictureSide = 20000;
inline constexpr unsigned kMaxThreads = 1024;

CliParse ParseCommandLine(const std::vector<std::string>& args);

// Whether text looks like a date MM-DD-YYYY (month 01-12, day 01-31).
bool IsSheetDate(const std::string& text);

}  // namespace tessavar
