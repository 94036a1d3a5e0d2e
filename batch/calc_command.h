// The batch command's whole processing, shared by tessavar-calc (no Qt) and the program that also
// draws the chart pictures (windows/painting), which differ only in how pictures are written.
#pragma once

#include <functional>
#include <string>

#include "batch/batch_run.h"
#include "batch/cli_args.h"

namespace tessavar {

// Writes the chart pictures a command line asks for with the drawing of a completed run; returns an
// error text, empty when every picture was written.
using PictureWriter = std::function<std::string(const ChartDraw& draw, const CliArgs& cli)>;

bool WantsPictures(const CliArgs& cli);

// Runs tessavar-calc with its arguments (argv[0] included); returns the exit code.
int RunCalcCommand(int argc, char** argv, const PictureWriter& pictures);

}  // namespace tessavar
