// tessavar-calc: one design file through the engine, the result on standard output. This program
// links neither Qt, nor SQLite, nor NLopt, so that a run starts about as fast as any small program: a
// command line that asks for chart pictures is handed whole to the sibling program
// tessavar-calc-pictures (the Qt drawing linked in), one that reads the design store or runs the
// design search to tessavar-calc-full. Both run this same command.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "batch/calc_command.h"

namespace {

// A sibling program beside this one, or the one on the PATH when this one's folder is unknown.
std::string SiblingPath(const char* name) {
  std::error_code error;
  const auto self = std::filesystem::read_symlink("/proc/self/exe", error);
  if (!error) return (self.parent_path() / name).string();
  return name;
}

// The sibling a command line goes to, with what it is for; nullptr when this program runs it.
struct Handover {
  const char* program;
  const char* purpose;
};

std::optional<Handover> HandoverOf(int argc, char** argv) {
  const tessavar::CliParse parsed = tessavar::ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
  if (!parsed.args || parsed.args->help || parsed.args->version) return std::nullopt;
  if (parsed.args->sweeps.empty() && tessavar::WantsPictures(*parsed.args)) {
    return Handover{"tessavar-calc-pictures", "the chart pictures"};
  }
  if (tessavar::WantsStoreOrSearch(*parsed.args)) return Handover{"tessavar-calc-full", "the design store or search"};
  return std::nullopt;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    if (const std::optional<Handover> handover = HandoverOf(argc, argv)) {
      const std::string path = SiblingPath(handover->program);
      execv(path.c_str(), argv);
      std::fprintf(stderr, "tessavar-calc: cannot start %s for %s: %s\n", path.c_str(), handover->purpose,
                   std::strerror(errno));
      return 1;
    }
    // Not reached for what the siblings carry: such command lines went to them.
    const auto elsewhere = [](const char* what) {
      return std::string("tessavar-calc: ") + what + " is done by a sibling program";
    };
    tessavar::CalcExtras extras;
    extras.pictures = [=](const tessavar::ChartDraw&, const tessavar::CliArgs&) { return elsewhere("drawing pictures"); };
    extras.pickStored = [=](const std::string&, const std::vector<long>&) {
      return tessavar::StoredPicks{{}, {}, elsewhere("reading the store")};
    };
    extras.listStored = [=](const std::string&, std::string* error) -> std::optional<std::string> {
      *error = elsewhere("reading the store");
      return std::nullopt;
    };
    extras.optimize = [=](const tessavar::DesignInput&, const tessavar::CliArgs&) {
      std::fprintf(stderr, "%s\n", elsewhere("the design search").c_str());
      return 1;
    };
    return tessavar::RunCalcCommand(argc, argv, extras);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "tessavar-calc: %s\n", e.what());
    return 1;
  }
}
