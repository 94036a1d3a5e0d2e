// The materials library: the shipped file, its checks and its round trips.
#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <span>
#include <string>

#include "engine/design_engine.h"
#include "engine/lamination_tables.h"
#include "engine/materials.h"

namespace tessavar {
namespace {

// Parses the file at the TESSAVAR_MATERIALS path. A parse error is recorded as a non-fatal
// failure, and an empty library is returned in its place, so the caller's own checks fail instead
// of reading an empty optional.
MaterialLibrary Shipped() {
  const MaterialsParse parsed = ReadMaterialsFile(TESSAVAR_MATERIALS);
  EXPECT_EQ(parsed.error, "");
  return parsed.library.value_or(MaterialLibrary{});
}

// Bit for bit: the same bounds, slopes and constants, so every run computes the same H.
void ExpectSameCurve(std::span<const CurveSegment> got, std::span<const CurveSegment> want, const char* name) {
  // The size check is fatal, so the loop below never indexes past the shorter span. Comparing bits
  // rather than values also tells 0 from -0, which EXPECT_EQ on a float would treat as equal.
  ASSERT_EQ(got.size(), want.size()) << name;
  for (std::size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(std::bit_cast<uint32_t>(got[i].upper), std::bit_cast<uint32_t>(want[i].upper)) << name << " #" << i;
    EXPECT_EQ(std::bit_cast<uint64_t>(got[i].k), std::bit_cast<uint64_t>(want[i].k)) << name << " #" << i;
    EXPECT_EQ(std::bit_cast<uint64_t>(got[i].c), std::bit_cast<uint64_t>(want[i].c)) << name << " #" << i;
  }
}

TEST(MaterialLibrary, ShippedSteelsAreTheClassicCurves) {
  const MaterialLibrary lib = Shipped();
  // The entry named "general" and any grade without its own curve, listed or unlisted, must
  // resolve to the same segments as the built-in general table.
  ExpectSameCurve(lib.CurveOf("DR530-50"), kCurveDR530, "DR530-50");
  ExpectSameCurve(lib.CurveOf("DR490-50"), kCurveDR490, "DR490-50");
  ExpectSameCurve(lib.CurveOf("general"), kCurveGeneral, "general");
  // Every other listed grade takes the general curve, as the built-in lookup does.
  ExpectSameCurve(lib.CurveOf("DR510-50"), kCurveGeneral, "DR510-50");
  ExpectSameCurve(lib.CurveOf("no such grade"), kCurveGeneral, "unlisted");
}

TEST(MaterialLibrary, ShippedGradesNameTheirSource) {
  const MaterialLibrary lib = Shipped();
  // ASSERT_NE ends the test on a missing grade before the pointer is read. Each grade needs a
  // positive Br and Hcj and a source text that mentions typical values.
  for (const char* name : {"Y30", "Y35", "NdFeB-bonded", "N35", "AlNiCo5", "SmCo5"}) {
    const MagnetGrade* g = lib.FindMagnet(name);
    ASSERT_NE(g, nullptr) << name;
    EXPECT_GT(g->br, 0) << name;
    EXPECT_GT(g->hcj, 0) << name;
    EXPECT_NE(g->source.find("typical values"), std::string::npos) << name;
  }
  for (const char* name : {"electrographite", "metal-graphite"}) {
    const BrushGrade* g = lib.FindBrush(name);
    ASSERT_NE(g, nullptr) << name;
    EXPECT_NE(g->source.find("typical values"), std::string::npos) << name;
  }
}

// The engine reading its curve through the library finds the same H as with the built-in curves.
TEST(MaterialLibrary, EngineReadsTheCurveThroughTheLibrary) {
  // builtIn is never given a library, so it uses the compiled tables. fromLibrary reads the same
  // grades through the shipped file, and both sweep B from -1 to 21 kGs in 0.01 steps, below the
  // first bound through the open last segment.
  DesignEngine builtIn, fromLibrary;
  fromLibrary.SetMaterials(std::make_shared<const MaterialLibrary>(Shipped()));
  for (const char* grade : {"DR530-50", "DR490-50", "DR510-50"}) {
    for (float b = -1.0f; b < 21.0f; b += 0.01f) {
      // Chained assignment keeps the two engines on identical inputs at every step.
      builtIn.design().material = fromLibrary.design().material = grade;
      builtIn.design().Bquery = fromLibrary.design().Bquery = b;
      builtIn.LaminationH();
      fromLibrary.LaminationH();
      // Fatal, so one diverging curve reports a single point instead of thousands.
      ASSERT_EQ(std::bit_cast<uint32_t>(fromLibrary.design().Hquery), std::bit_cast<uint32_t>(builtIn.design().Hquery))
          << grade << " at " << b;
    }
  }
  // An edited curve is the one used.
  MaterialLibrary edited = Shipped();
  // The curve text is bound:k:c segments ending in open:k:c. Here the first segment is H = 0·B + 1
  // up to 10 kGs, so B = 5 must give H = 1. An empty result string means the edit was taken.
  ASSERT_EQ(SetRowTexts(edited, MaterialKind::Steel, 0, {"DR530-50", "", "", "10:0:1 open:1:0", ""}), "");
  fromLibrary.SetMaterials(std::make_shared<const MaterialLibrary>(edited));
  fromLibrary.design().material = "DR530-50";
  fromLibrary.design().Bquery = 5.0f;
  fromLibrary.LaminationH();
  EXPECT_FLOAT_EQ(fromLibrary.design().Hquery, 1.0f);
}

TEST(MaterialLibrary, FileAndCsvRoundTrips) {
  const MaterialLibrary lib = Shipped();
  // Writing the library and parsing the text back must give the same text again, and the DR530-50
  // curve must survive bit for bit.
  const std::string text = MaterialsText(lib);
  const MaterialsParse again = ParseMaterials(text, "again.ini");
  ASSERT_EQ(again.error, "");
  EXPECT_EQ(MaterialsText(*again.library), text);
  ExpectSameCurve(again.library->CurveOf("DR530-50"), kCurveDR530, "DR530-50 written and read");

  MaterialLibrary copy = lib;
  // Magnets are emptied and then refilled from the original's CSV export. Equal text afterwards
  // shows the CSV path keeps every magnet field and the row order.
  copy.magnets.clear();
  ASSERT_EQ(ReplaceKindFromCsv(copy, MaterialKind::Magnet, KindCsv(lib, MaterialKind::Magnet), "m.csv"), "");
  EXPECT_EQ(MaterialsText(copy), text);
  // Columns in another order, a comma and a quote inside quotes.
  ASSERT_EQ(ReplaceKindFromCsv(copy, MaterialKind::Brush,
                               "Jmax,name,J,drop,source\n30,\"carbon, \"\"soft\"\"\",10,2,x\n", "b.csv"),
            "");
  ASSERT_EQ(copy.brushes.size(), 1u);
  EXPECT_EQ(copy.brushes[0].name, "carbon, \"soft\"");
  EXPECT_EQ(copy.brushes[0].jMax, 30);
  EXPECT_NE(KindCsv(copy, MaterialKind::Brush).find("\"carbon, \"\"soft\"\"\""), std::string::npos);
  // A quote inside a plain field is a character of it; blanks before an opening quote do not count,
  // and text after the closing quote is kept.
  ASSERT_EQ(ReplaceKindFromCsv(copy, MaterialKind::Brush,
                               "name,drop,J,Jmax,source\n  5\"x ,2,10,30,  \"a, b\" c\n", "b.csv"),
            "");
  ASSERT_EQ(copy.brushes.size(), 1u);
  // The blanks around the unquoted field are dropped, while its inner quote stays as a character.
  EXPECT_EQ(copy.brushes[0].name, "5\"x");
  EXPECT_EQ(copy.brushes[0].source, "a, b c");
}

TEST(MaterialLibrary, ListingHasKindNameAndPairs) {
  const std::string listing = MaterialListing(Shipped());
  // Each listing line is kind, name, then key=value pairs, all tab-separated. The leading newline
  // in the later finds pins each match to the start of a line.
  EXPECT_NE(listing.find("magnet\tY30\tclass=Ferrite\tBr=3850\tur=1.05\tHcb=2200\tHcj=2350\t"), std::string::npos);
  EXPECT_NE(listing.find("\nsteel\tDR530-50\tloss=5.3\t"), std::string::npos);
  EXPECT_NE(listing.find("\nbrush\telectrographite\tdrop=2\tJ=12\tJmax=20\t"), std::string::npos);
  EXPECT_NE(listing.find("\nsteel\tgeneral\tcurve="), std::string::npos);  // empty values left out
}

// A bad file is refused naming its line.
TEST(MaterialLibrary, BadFilesAreRefusedNamingTheLine) {
  const std::string steel = "[steel]\nname,curve\ngeneral,open:1:0\n";
  const std::string magnetHead = "[magnet]\nname,class,Br,ur,Hcj\n";
  struct Case {
    std::string text;
    std::string error;  // the start of the message after "lib.ini:"
  };
  // Each expected message is only a prefix: rfind(..., 0) == 0 holds when the error starts with
  // "lib.ini:" followed by the case's text.
  const Case cases[] = {
      {steel + "[magnet]\nname,class,Br,Hcj\n", "5: the magnet table has no column \"ur\""},
      {steel + "[magnet]\nname,class,Br,ur,Hcj,colour\n", "5: unknown column \"colour\""},
      {steel + magnetHead + "Y30,Ferrite,3850,1.05,2350\nY30,Ferrite,4000,1.05,2400\n", "7: magnet \"Y30\" given twice"},
      {steel + magnetHead + "Y30,Ferrite,0,1.05,2350\n", "6: Br must be above 0"},
      {steel + magnetHead + "Y30,Ferrite,3850,1.05,-5\n", "6: Hcj must be above 0"},
      {steel + magnetHead + "Y30,Ferrite,3850,1.05,2350x\n", "6: Hcj \"2350x\" is not a number"},
      {steel + magnetHead + "Y30,Ferrite,3850,1.05\n", "6: 4 fields where the header has 5"},
      {steel + magnetHead + "Y30,NdFeB,3850,1.05,2350\n", "6: class must be Ferrite"},
      {steel + magnetHead + "\"Y30,Ferrite,3850,1.05,2350\n", "6: a quote is not closed"},
      {"[steel]\nname,curve\ngeneral,5:0:1 4:0:2 open:1:0\n", "3: curve: segment 2 \"4:0:2\": the bounds must rise"},
      {"[steel]\nname,curve\ngeneral,5:0:3 6:0:2 open:1:0\n", "3: curve: segment 2 \"6:0:2\": H falls"},
      {"[steel]\nname,curve\ngeneral,5=3:0.1 6=2.5:0.1 open:1:0\n", "3: curve: segment 2 \"6=2.5:0.1\": H falls"},
      {"[steel]\nname,curve\ngeneral,5:0:1 6:0:2\n", "3: curve: the last segment must be open:k:c"},
      {"[steel]\nname,curve\ngeneral,open:1:0 7:0:1\n", "3: curve: segment 2 \"7:0:1\" follows the open"},
      {"[steel]\nname,curve\ngeneral,5-0-1 open:1:0\n", "3: curve: segment 1 \"5-0-1\" is not"},
      {"[steel]\nname,curve\ngeneral,open:1:0\ngeneral,open:2:0\n", "4: steel \"general\" given twice"},
      {"[steel]\nname,curve\nDR530-50,open:1:0\n", " no steel \"general\""},
      {"name,curve\n", "1: a line before the first section"},
      {steel + "[rotor]\n", "4: unknown section [rotor]"},
      {steel + "[steel]\n", "4: section [steel] given twice"},
      {"[brush]\nname,drop,J,Jmax\ncarbon,2,12,10\n" + steel, "3: Jmax must not be below J"},
      {"# \xB5\xE7\n" + steel, "1: not UTF-8 text"},
  };
  for (const Case& c : cases) {
    const MaterialsParse parsed = ParseMaterials(c.text, "lib.ini");
    // A refused file yields no library at all, not a partly filled one.
    EXPECT_FALSE(parsed.library) << c.text;
    EXPECT_EQ(parsed.error.rfind("lib.ini:" + c.error, 0), 0u) << parsed.error;
  }
  // A missing file is reported through the error text rather than by throwing.
  EXPECT_NE(ReadMaterialsFile("/nonexistent/materials.ini").error.find("no such file"), std::string::npos);
}

// A table edit is checked before it is taken; the library keeps its row when it is refused.
TEST(MaterialLibrary, RowEditsAreChecked) {
  MaterialLibrary lib = Shipped();
  // Column 2 of a magnet row is Br, as the refusal message shows.
  std::vector<std::string> row = RowTexts(lib, MaterialKind::Magnet, 0);
  row[2] = "-1";
  EXPECT_EQ(SetRowTexts(lib, MaterialKind::Magnet, 0, row), "Br must be above 0, not -1");
  // The refused edit leaves the stored Br at its shipped 3850.
  EXPECT_EQ(lib.magnets[0].br, 3850);
  row[2] = "3900";
  EXPECT_EQ(SetRowTexts(lib, MaterialKind::Magnet, 0, row), "");
  EXPECT_EQ(lib.magnets[0].br, 3900);
  // A duplicate made by direct push_back bypasses SetRowTexts. Only the whole-library check
  // catches it, naming the repeated grade.
  lib.magnets.push_back(lib.magnets[0]);
  EXPECT_EQ(CheckLibrary(lib), "magnet \"Y30\" given twice");
}

}  // namespace
}  // namespace tessavar
