/*
 * These tests cover the batch command's argument parser: ParseCommandLine takes the arguments
 * without the program name and returns a CliParse, in which args is set on success and error holds
 * the message otherwise. Options and the single design path may come in any order, and each
 * value-taking option takes the next argument. Separate tests check that HelpText and CliOptions
 * agree, that the pictures program has its own help, and that --help and --version parse without a
 * design file.
 */
#include "batch/cli_args.h"

#include <gtest/gtest.h>

namespace tessavar {
namespace {

using Args = std::vector<std::string>;

// Each bad command line must leave args empty and give exactly this message.
TEST(CommandLine, UsageErrors) {
  const struct {
    Args args;
    const char* message;
  } cases[] = {
      {{}, "no design file given"},
      {{"--dump"}, "no design file given"},
      {{"a.design", "b.design"}, "one design file only (\"a.design\" and \"b.design\")"},
      {{"a.design", "--date"}, "--date needs a date MM-DD-YYYY"},
      {{"a.design", "--date", "2024-01-02"}, "--date \"2024-01-02\" does not look like MM-DD-YYYY"},
      {{"a.design", "--date", "1-2-2024"}, "--date \"1-2-2024\" does not look like MM-DD-YYYY"},
      {{"a.design", "--date", "13-02-2024"}, "--date \"13-02-2024\" does not look like MM-DD-YYYY"},
      {{"a.design", "--date", "01-32-2024"}, "--date \"01-32-2024\" does not look like MM-DD-YYYY"},
      {{"a.design", "--date", "01-02-２024"}, "--date \"01-02-２024\" does not look like MM-DD-YYYY"},
      {{"a.design", "--date", "01-02-2024", "--date", "01-03-2024"}, "--date given twice"},
      {{"a.design", "--torque"}, "--torque needs a torque in g·cm"},
      {{"a.design", "--dump", "--chart"}, "choose one of --dump, --summary and --chart"},
      {{"a.design", "--summary", "--summary"}, "choose one of --dump, --summary and --chart"},
      {{"a.design", "--gdk"}, "unknown option \"--gdk\""},
      {{"a.design", "--torque=5"}, "unknown option \"--torque=5\""},
      {{"a.design", "--model"}, "--model needs classic or consistent"},
      {{"a.design", "--model", "Consistent"}, "--model \"Consistent\" is not classic or consistent"},
      {{"a.design", "--model", "classic", "--model", "consistent"}, "--model given twice"},
  };
  for (const auto& c : cases) {
    const CliParse r = ParseCommandLine(c.args);
    EXPECT_FALSE(r.args) << c.message;
    EXPECT_EQ(r.error, c.message);
  }
}

TEST(CommandLine, OptionsInAnyOrder) {
  // Torque values stay unchecked strings at this stage; "-3abc" is taken as --torque's value, not
  // as an option. The leap day 02-29-2024 is accepted.
  const CliParse r = ParseCommandLine(
      {"--torque", "150", "m.design", "--gbk", "--recalc", "--torque", "-3abc", "--date", "02-29-2024", "--chart"});
  ASSERT_TRUE(r.args) << r.error;
  EXPECT_EQ(r.args->designPath, "m.design");
  EXPECT_EQ(r.args->date, "02-29-2024");
  EXPECT_EQ(r.args->options.torques, (std::vector<std::string>{"150", "-3abc"}));
  EXPECT_TRUE(r.args->options.recalc);
  EXPECT_TRUE(r.args->gbk);
  EXPECT_EQ(r.args->options.output, BatchOutput::Chart);

  // Without --model, model stays empty rather than defaulting to classic.
  EXPECT_FALSE(r.args->model);  // no --model: the design's own line decides
  const CliParse consistent = ParseCommandLine({"m.design", "--model", "consistent", "--dump"});
  ASSERT_TRUE(consistent.args) << consistent.error;
  EXPECT_EQ(consistent.args->model, CalcModel::Consistent);
  EXPECT_EQ(ParseCommandLine({"--model", "classic", "m.design"}).args->model, CalcModel::Classic);

  const CliParse plain = ParseCommandLine({"-"});  // a lone "-" is a file name
  ASSERT_TRUE(plain.args);
  EXPECT_EQ(plain.args->designPath, "-");
  // With no options: no date, Sheet output, and neither recalc nor gbk set.
  EXPECT_FALSE(plain.args->date);
  EXPECT_EQ(plain.args->options.output, BatchOutput::Sheet);
  EXPECT_FALSE(plain.args->options.recalc || plain.args->gbk);
}

// Every option --help lists is one the parser knows, and every listed option has its own line.
TEST(CommandLine, HelpListsTheOptionsTheParserKnows) {
  const std::string help = HelpText();
  for (const CliOption& option : CliOptions()) {
    std::string name = option.name;
    // A listed name such as "-h, --help" is tested by its part after ", ".
    if (const auto comma = name.find(", "); comma != std::string::npos) name = name.substr(comma + 2);
    Args args = {"a.design", name};
    // Options that take a value get "1", so the parse cannot fail for lack of an argument; only
    // "unknown option" is checked.
    if (*option.argument) args.push_back("1");
    const CliParse r = ParseCommandLine(args);
    EXPECT_EQ(r.error.find("unknown option"), std::string::npos) << name << ": " << r.error;
    // The help must give each option, with its full listed name, its own line indented by two
    // spaces.
    EXPECT_NE(help.find("\n  " + std::string(option.name) + " "), std::string::npos) << name;
  }
  // An option missing from the list would be an unknown option for the lines above; the spellings
  // the parser takes that the list must hold:
  for (const char* name : {"--date", "--torque", "--recalc", "--dump", "--summary", "--chart", "--gbk", "--sweep",
                           "--csv", "-j", "--shard", "--png", "--svg", "--pdf", "--size", "--help", "--version", "--store",
                           "--record", "--list", "--compare", "--check", "--rules"})
    EXPECT_NE(help.find(name), std::string::npos) << name;
}

// The pictures program says what it is for and lists its own options, not the batch command's help.
TEST(CommandLine, PicturesHelpIsItsOwn) {
  const std::string help = PicturesHelpText();
  // rfind at position 0 returning 0 means the help starts with this usage line.
  EXPECT_EQ(help.rfind("usage: tessavar-calc-pictures DESIGN", 0), 0u) << help;
  EXPECT_NE(help, HelpText());
  for (const char* line : {"\n  --png FILE ", "\n  --svg FILE ", "\n  --pdf FILE ", "\n  --size WxH ", "\n  -h, --help ",
                           "tessavar-calc --help"})
    EXPECT_NE(help.find(line), std::string::npos) << line;
  EXPECT_EQ(help.find("--sweep"), std::string::npos) << "the batch command's own options stay in its help";
}

TEST(CommandLine, HelpAndVersionNeedNoDesignAndIgnoreTheRest) {
  // Known options alongside --help, such as --size 9x9, are accepted without a design path.
  for (const Args& args : {Args{"--help"}, Args{"-h"}, Args{"--size", "9x9", "--help"}, Args{"--version"}}) {
    const CliParse r = ParseCommandLine(args);
    ASSERT_TRUE(r.args) << r.error;
    EXPECT_TRUE(r.args->help || r.args->version);
  }
  // An unknown option is still refused when --help is present.
  EXPECT_EQ(ParseCommandLine({"--help", "--bogus"}).error, "unknown option \"--bogus\"");
}

}  // namespace
}  // namespace tessavar
