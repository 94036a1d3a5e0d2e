// tessavar-calc: one design file through the engine, the result on standard output.
#include <cstdio>
#include <ctime>
#include <exception>
#include <string>
#include <vector>

#include "common/gbk_text.h"
#include "tools/batch_run.h"
#include "tools/cli_args.h"
#include "tools/design_file.h"

namespace {

std::string TodayText() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char buf[16];
  std::strftime(buf, sizeof buf, "%m-%d-%Y", &local);
  return buf;
}

void Write(std::FILE* f, const std::string& bytes) { std::fwrite(bytes.data(), 1, bytes.size(), f); }

int Run(int argc, char** argv) {
  using namespace tessavar;
  const CliParse parsed = ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
  if (!parsed.args) {
    std::fprintf(stderr, "tessavar-calc: %s\n%s\n", parsed.error.c_str(), kUsage);
    return 1;
  }
  CliArgs cli = *parsed.args;
  if (cli.help) {
    std::printf("%s\n", kUsage);
    return 0;
  }
  const DesignParse design = ReadDesignFile(cli.designPath);
  if (!design.design) {
    std::fprintf(stderr, "tessavar-calc: %s\n", design.error.c_str());
    return 1;
  }
  cli.options.date = cli.date ? *cli.date : TodayText();
  const BatchResult result = RunBatch(*design.design, cli.options);
  Write(stderr, result.reports);
  Write(stdout, cli.gbk ? Utf8ToGbk(result.out).bytes : result.out);
  if (std::fflush(stdout) != 0) {
    std::fprintf(stderr, "tessavar-calc: cannot write the output\n");
    return 1;
  }
  return result.exitCode;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    return Run(argc, argv);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "tessavar-calc: %s\n", e.what());
    return 1;
  }
}
