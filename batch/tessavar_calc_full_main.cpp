// tessavar-calc-full: the batch command with the design store (--store) and the design search
// (--optimize) linked in. tessavar-calc, which links neither, hands such command lines here.
#include <cstdio>
#include <exception>

#include "batch/calc_command.h"

int main(int argc, char** argv) {
  try {
    return tessavar::RunCalcCommand(argc, argv, tessavar::FullCalcExtras([](const tessavar::ChartDraw&, const tessavar::CliArgs&) {
      return std::string("no chart pictures here");  // not reached: tessavar-calc sends those to tessavar-calc-pictures
    }));
  } catch (const std::exception& e) {
    std::fprintf(stderr, "tessavar-calc: %s\n", e.what());
    return 1;
  }
}
