/*
 * Tests the design file reader. `ParseDesignText` turns `Name=value` text into a `DesignInput`, or
 * into an error that names the file and line. `ReadDesignFile` does the same from a path on disk.
 * The good cases read each result back as text through `Lookup`. They cover values kept verbatim,
 * skipped lines, the initial values of names not given, and the three option groups. The bad cases
 * compare whole messages, and the file cases cover a missing path, a folder, a non-UTF-8 file and
 * a readable one.
 */
#include "batch/design_file.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include <unistd.h>

namespace tessavar {
namespace {

// One row of the good-case table; `what` is printed beside any failing expectation so the row can
// be found.
struct GoodCase {
  const char* what;
  std::string text;
  const char* name;      // box name, CmbCL or an option group
  std::string expected;  // text, grade or option name
};

// Turns any looked-up name into a string so every case compares alike: `CmbCL` gives the grade,
// the three option groups give `NameOf` their enum, for example `slotShape=Circular` reads back as
// "Circular", and any other name gives its box text.
std::string Lookup(const DesignInput& d, std::string_view name) {
  if (name == "CmbCL") return d.grade;
  if (name == "magnetShape") return std::string(NameOf(d.magnetShape));
  if (name == "magnetMaterial") return std::string(NameOf(d.magnetMaterial));
  if (name == "slotShape") return std::string(NameOf(d.slotShape));
  const auto it = d.texts.find(name);
  // A name with no entry reads as empty, which the "not given is empty" case relies on.
  return it == d.texts.end() ? "" : it->second;  // as the window shows it
}

TEST(DesignFile, ReadsValuesAsTheyStand) {
  const GoodCase cases[] = {
      // initial texts of names not given
      {"empty file keeps Txtp", "", "Txtp", "2"},
      {"initial sigma", "TxtUn=12\n", "TxtQxishu", "1.25"},
      {"initial bt2", "", "Txtbt2", "计算"},
      {"initial stray loss", "", "TxtBing", "0.0000"},
      {"initial grade", "", "CmbCL", "DR510-50"},
      {"initial magnet shape", "", "magnetShape", "Arc"},
      {"initial material", "", "magnetMaterial", "Ferrite"},
      {"initial slot", "", "slotShape", "Pear"},
      {"not given is empty", "", "TxtUn", ""},
      // values verbatim
      {"plain", "TxtUn=12", "TxtUn", "12"},
      {"blanks kept", "TxtType= ZYT 50 ", "TxtType", " ZYT 50 "},
      {"second = belongs to the value", "TxtType=a=b", "TxtType", "a=b"},
      {"empty value", "Txtp=", "Txtp", ""},
      {"trailing CR dropped", "TxtUn=24\r\nTxtIIn=1\r\n", "TxtUn", "24"},
      {"only one CR dropped", "TxtUn=24\r\r\n", "TxtUn", "24\r"},
      {"Chinese text", "TxtType=永磁直流电机", "TxtType", "永磁直流电机"},
      {"stray loss as typed", "TxtBing=1.5", "TxtBing", "1.5"},
      {"last wins", "TxtUn=12\nTxtUn=24\n", "TxtUn", "24"},
      {"performance window box", "TxtWs=35", "TxtWs", "35"},
      {"slot box", "Txtr21yx=0.2", "Txtr21yx", "0.2"},
      // lines skipped
      {"comment", "# TxtUn=12\nTxtIIn=1", "TxtUn", ""},
      {"blank lines", "\n\nTxtUn=6\n\n", "TxtUn", "6"},
      {"white space line", "  \t \r\nTxtUn=6", "TxtUn", "6"},
      {"byte-order mark", "\xEF\xBB\xBFTxtUn=6", "TxtUn", "6"},
      // grade and options
      {"grade", "CmbCL=DR315-50", "CmbCL", "DR315-50"},
      {"no grade selected", "CmbCL=", "CmbCL", ""},
      {"ring", "magnetShape=Ring", "magnetShape", "Ring"},
      {"no shape", "magnetShape=none", "magnetShape", "none"},
      {"rare earth", "magnetMaterial=RareEarthCobalt", "magnetMaterial", "RareEarthCobalt"},
      {"alnico", "magnetMaterial=AlNiCo", "magnetMaterial", "AlNiCo"},
      {"flat bottom", "slotShape=FlatBottom", "slotShape", "FlatBottom"},
      {"circular", "slotShape=Circular", "slotShape", "Circular"},
      {"no slot", "slotShape=none", "slotShape", "none"},
      {"option last wins", "slotShape=Circular\nslotShape=Pear", "slotShape", "Pear"},
  };
  // Every case is parsed on its own under the file name "m.design", so state from one case cannot
  // leak into the next.
  for (const auto& c : cases) {
    const DesignParse r = ParseDesignText(c.text, "m.design");
    // `ASSERT` ends the test at the first text that fails to parse and prints the parser's own
    // error for it.
    ASSERT_TRUE(r.design) << c.what << ": " << r.error;
    EXPECT_EQ(Lookup(*r.design, c.name), c.expected) << c.what;
  }
}

TEST(DesignFile, NamesTheFaultyLine) {
  const std::string kNotUtf8 = "not UTF-8 text (save it as UTF-8, e.g. iconv -f GBK -t UTF-8)";
  const struct {
    std::string text;
    std::string message;
  } cases[] = {
      {"TxtUn=12\nTxtUN=12\n", "m.design:2: unknown name \"TxtUN\""},
      {"# note\n\nTxtUn 12\n", "m.design:3: no '=' in this line (expected Name=value)"},
      {"TxtUn=1\r\nfoo\r\n", "m.design:2: no '=' in this line (expected Name=value)"},
      {" TxtUn=12", "m.design:1: unknown name \" TxtUn\""},
      {"=12", "m.design:1: unknown name \"\""},
      {"Un=12", "m.design:1: unknown name \"Un\""},
      {"OptCiWa=1", "m.design:1: unknown name \"OptCiWa\""},
      {"Txt\x01Un=1", "m.design:1: unknown name \"Txt\\x01Un\""},
      {"magnetShape=arc", "m.design:1: magnetShape must be Arc, Ring or none, not \"arc\""},
      {"magnetShape=None", "m.design:1: magnetShape must be Arc, Ring or none, not \"None\""},
      {"magnetShape=", "m.design:1: magnetShape must be Arc, Ring or none, not \"\""},
      {"magnetMaterial=Ferrite \n",
       "m.design:1: magnetMaterial must be Ferrite, AlNiCo, RareEarthCobalt or none, not \"Ferrite \""},
      {"TxtUn=1\n\nslotShape=Square",
       "m.design:3: slotShape must be Pear, FlatBottom, Circular or none, not \"Square\""},
      // Text that is not UTF-8, named by the first line holding a bad byte, before any other fault.
      {"# \xD3\xC0\xB4\xC5\nTxtUn=12\n", "m.design:1: " + kNotUtf8},                  // GBK in a comment
      {"TxtUn=12\r\nTxtType=ZYT-\xD3\xC0\xB4\xC5\r\n", "m.design:2: " + kNotUtf8},  // GBK model name
      {"TxtUN=12\nTxtUn=12\n\nTxtType=\xD3\xC0\n", "m.design:4: " + kNotUtf8},
      {"\xEF\xBB\xBFTxtType=\xD3\xC0", "m.design:1: " + kNotUtf8},  // a BOM does not make it UTF-8
      {"TxtType=\xC0\xAF", "m.design:1: " + kNotUtf8},                // overlong "/"
      {"TxtType=\xED\xA0\x80", "m.design:1: " + kNotUtf8},           // a surrogate
      {"TxtUn=12\nTxtType=\xE6\xB0", "m.design:2: " + kNotUtf8},     // cut off at the end
      {"TxtUn=12\n\xFF\xFE", "m.design:2: " + kNotUtf8},
  };
  for (const auto& c : cases) {
    const DesignParse r = ParseDesignText(c.text, "m.design");
    EXPECT_FALSE(r.design) << c.text;
    EXPECT_EQ(r.error, c.message) << c.text;
  }
}

TEST(DesignFile, FilesThatCannotBeRead) {
  // The process id in the folder name keeps two runs of this test binary from sharing files.
  const auto dir = std::filesystem::temp_directory_path() / ("tessavar-design-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const std::string junk = (dir / "junk.design").string();
  {
    std::ofstream out(junk, std::ios::binary);
    // The literal is split after "\x7f" because a hex escape would otherwise take the following E
    // and F as more hex digits.
    const char bytes[] = "\x7f" "ELF\x02\x01\x00\x00=\xff\xfe\n";
    // `write` with an explicit length keeps the embedded NUL bytes, and `sizeof - 1` drops only
    // the literal's terminator.
    out.write(bytes, sizeof bytes - 1);
  }
  const std::string good = (dir / "good.design").string();
  {
    std::ofstream out(good, std::ios::binary);
    // A comment line and CRLF endings, both of which the reader has to accept in a file that
    // parses.
    out << "# a motor\r\nTxtUn=12\r\n";
  }
  const struct {
    std::string path;
    std::string message;
  } cases[] = {
      {(dir / "missing.design").string(), (dir / "missing.design").string() + ": no such file"},
      {dir.string(), dir.string() + ": is a folder, not a design file"},
      {junk, junk + ":1: not UTF-8 text (save it as UTF-8, e.g. iconv -f GBK -t UTF-8)"},
  };
  for (const auto& c : cases) {
    const DesignParse r = ReadDesignFile(c.path);
    EXPECT_FALSE(r.design) << c.path;
    EXPECT_EQ(r.error, c.message);
  }
  // Read from disk, the CR ending is dropped just as in parsed text, so `TxtUn` holds "12".
  const DesignParse r = ReadDesignFile(good);
  ASSERT_TRUE(r.design) << r.error;
  EXPECT_EQ(r.design->texts.at("TxtUn"), "12");
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace tessavar
