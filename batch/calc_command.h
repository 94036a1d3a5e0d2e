// The batch command's whole processing, shared by tessavar-calc (no Qt) and the program that also
// draws the chart pictures (windows/painting), which differ only in how pictures are written.
#pragma once

#include <functional>

#include "batch/batch_run.h"
#include "batch/cli_args.h"

namespace tessavar {

// Writes the chart pictures a command line asks for, after its other output; printReports is set
// when the run's reports have not been printed yet. Returns the exit code.
using PictureWriter = std::function<int(const DesignInput& design, const CliArgs& cli, bool printReports)>;

bool WantsPictures(const CliArgs& cli);

// Runs tessavar-calc with its arguments (argv[0] included); returns the exit code.
int RunCalcCommand(int argc, char** argv, const PictureWriter& pictures);

}  // namespace tessavar
