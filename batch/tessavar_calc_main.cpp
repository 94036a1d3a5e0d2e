// tessavar-calc: one design file through the engine, the result on standard output. This program
// links no Qt; a command line that asks for chart pictures is handed whole to the sibling program
// tessavar-calc-pictures, which runs the same command with the Qt drawing linked in.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <string>
#include <vector>

#include "batch/calc_command.h"

namespace {

constexpr const char* kPicturesProgram = "tessavar-calc-pictures";

// The pictures program beside this one, or the one on the PATH when this one's folder is unknown.
std::string PicturesProgramPath() {
  std::error_code error;
  const auto self = std::filesystem::read_symlink("/proc/self/exe", error);
  if (!error) return (self.parent_path() / kPicturesProgram).string();
  return kPicturesProgram;
}

bool AsksForPictures(int argc, char** argv) {
  const tessavar::CliParse parsed = tessavar::ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
  return parsed.args && !parsed.args->help && !parsed.args->version && parsed.args->sweeps.empty() && tessavar::WantsPictures(*parsed.args);
}

}  // namespace

int main(int argc, char** argv) {
  try {
    if (AsksForPictures(argc, argv)) {
      const std::string path = PicturesProgramPath();
      execv(path.c_str(), argv);
      std::fprintf(stderr, "tessavar-calc: cannot start %s for the chart pictures: %s\n", path.c_str(),
                   std::strerror(errno));
      return 1;
    }
    return tessavar::RunCalcCommand(argc, argv, [](const tessavar::ChartDraw&, const tessavar::CliArgs&) {
      return std::string("no chart pictures here");  // not reached: such command lines went to the pictures program
    });
  } catch (const std::exception& e) {
    std::fprintf(stderr, "tessavar-calc: %s\n", e.what());
    return 1;
  }
}
