// The batch command's whole processing, shared by tessavar-calc (no Qt) and the program that also
// draws the chart pictures (windows/painting), which differ only in how pictures are written.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "batch/batch_run.h"
#include "batch/cli_args.h"
#include "batch/design_file.h"

namespace tessavar {

// Writes the chart pictures a command line asks for with the drawing of a completed run; returns an
// error text, empty when every picture was written.
using PictureWriter = std::function<std::string(const ChartDraw& draw, const CliArgs& cli)>;

// Designs read from a store file (--store FILE --record N), in the order their numbers were given.
struct StoredPicks {
  std::vector<DesignInput> designs;
  std::vector<std::string> notices;  // per design: why that record of several was taken; empty when none
  std::string error;                 // the store or a number cannot be read: the whole message
};

// What only the fuller builds of the command carry: the chart pictures (Qt), the design store (SQLite)
// and the design search (NLopt). tessavar-calc links none of them; it hands a command line that needs
// one to tessavar-calc-pictures or tessavar-calc-full, which run this same command with them.
struct CalcExtras {
  PictureWriter pictures;
  std::function<StoredPicks(const std::string& store, const std::vector<long>& numbers)> pickStored;
  // --store FILE --list: the listing; nullopt with the message when the store cannot be read.
  std::function<std::optional<std::string>(const std::string& store, std::string* error)> listStored;
  // --optimize PROBLEM: the whole design search, printed; its exit code.
  std::function<int(const DesignInput& design, const CliArgs& cli)> optimize;
};

bool WantsPictures(const CliArgs& cli);
// Whether a command line reads the design store or runs the design search.
bool WantsStoreOrSearch(const CliArgs& cli);

// The store and the search of the full build (batch/calc_full.cpp), beside the given pictures.
CalcExtras FullCalcExtras(PictureWriter pictures);

// Runs tessavar-calc with its arguments (argv[0] included); returns the exit code.
int RunCalcCommand(int argc, char** argv, const CalcExtras& extras);

}  // namespace tessavar
