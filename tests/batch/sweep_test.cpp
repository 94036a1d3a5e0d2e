// Design sweeps: the value ranges, the grid order, rows equal to single runs, threads, shards, the
// command line, and the CSV as a spreadsheet reads it back.
#include "batch/sweep.h"

#include <gtest/gtest.h>

#include <map>

#include "batch/cli_args.h"
#include "batch/csv.h"
#include "tests/batch/run_command.h"

namespace tessavar {
namespace {

using Table = std::vector<std::vector<std::string>>;

// A reader after RFC 4180: quoted fields may hold commas, doubled quotes, CR and LF; records end
// with LF or CR LF. Anything else (a quote inside an unquoted field, text after a closing quote, an
// open quote at the end) is malformed: nullopt.
std::optional<Table> ParseCsv(std::string_view text) {
  // records collects finished records; record and field hold the one being read.
  Table records;
  std::vector<std::string> record;
  std::string field;
  std::size_t i = 0;
  // Set only after a quoted field closes; then nothing but a comma or a line end may follow.
  bool fieldStarted = false;
  const auto endField = [&] {
    record.push_back(std::move(field));
    field.clear();
    fieldStarted = false;
  };
  while (i < text.size()) {
    const char c = text[i];
    // A quote opens a quoted field only at the start of a field; a quote anywhere else is rejected
    // below.
    if (c == '"' && !fieldStarted && field.empty()) {
      // Reads up to the closing quote: a doubled quote gives one quote and both are skipped, so
      // "a""b" yields a"b; running out of text before the close is malformed.
      for (++i;; ++i) {
        if (i >= text.size()) return std::nullopt;
        if (text[i] == '"') {
          if (i + 1 < text.size() && text[i + 1] == '"') {
            field += '"';
            ++i;
          } else {
            break;
          }
        } else {
          field += text[i];
        }
      }
      // Steps past the closing quote.
      ++i;
      fieldStarted = true;
      // After the closing quote only a comma, LF or CR may come; a CR that is not followed by LF
      // is then refused at the top of the loop, because fieldStarted is set.
      if (i < text.size() && text[i] != ',' && text[i] != '\n' && text[i] != '\r') return std::nullopt;
      continue;
    }
    if (c == ',') {
      endField();
    } else if (c == '\n' || (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) {
      // Skips the CR so that the increment at the end of the loop steps past the LF.
      if (c == '\r') ++i;
      // The field is pushed even when empty, so a bare "\n" is the record {""}.
      endField();
      records.push_back(std::move(record));
      record.clear();
    } else if (c == '"' || fieldStarted) {
      return std::nullopt;
    } else {
      field += c;
    }
    ++i;
  }
  // "a,b" with no final line end leaves "b" pending and is malformed; empty text gives an empty
  // table.
  if (!field.empty() || !record.empty()) return std::nullopt;  // the last record lacks its line end
  return records;
}

// A design that fails to read is reported as a failure and replaced by an empty design, so the
// test goes on.
DesignInput Example(const std::string& name) {
  const DesignParse r = ReadDesignFile(std::string(TESSAVAR_EXAMPLES) + "/" + name + ".design");
  EXPECT_TRUE(r.design) << r.error;
  return r.design.value_or(DesignInput{});
}

// A plan that fails to parse counts as a failure and gives an empty axis.
SweepAxis Axis(const std::string& plan) {
  const SweepAxisParse p = ParseSweepAxis(plan);
  EXPECT_TRUE(p.axis) << plan << ": " << p.error;
  return p.axis.value_or(SweepAxis{});
}

// The fixed date makes sweep rows and single runs print the same; the default shard is taken as
// the whole sweep.
SweepPlan Plan(std::vector<std::string> axes, unsigned threads = 1, SweepShard shard = {}) {
  SweepPlan plan;
  for (const std::string& a : axes) plan.axes.push_back(Axis(a));
  plan.options.date = "01-02-2024";
  plan.threads = threads;
  plan.shard = shard;
  return plan;
}

// %.9g keeps 9 significant digits and drops trailing zeros: 0.5 times 100 prints as "50".
std::string G9(double v) {
  char buf[48];
  std::snprintf(buf, sizeof buf, "%.9g", v);
  return buf;
}

// Each line splits at its first '=', so a value may contain '='; lines without '=' are skipped, a
// later line with the same name overwrites an earlier one, and a last line without LF is still
// read.
std::map<std::string, std::string> DumpOf(const std::string& dump) {
  std::map<std::string, std::string> fields;
  std::size_t at = 0;
  while (at < dump.size()) {
    const std::size_t end = dump.find('\n', at);
    const std::string line = dump.substr(at, end - at);
    const std::size_t eq = line.find('=');
    if (eq != std::string::npos) fields[line.substr(0, eq)] = line.substr(eq + 1);
    at = end == std::string::npos ? dump.size() : end + 1;
  }
  return fields;
}

// Which record field each result column shows, as the sheet's reader would look them up.
const std::vector<std::pair<std::string, std::string>> kColumnFields = {
    {"n [r/min]", "n"},         {"I [A]", "I"},           {"P2 [W]", "P2"},
    {"eta [%]", "eta"},         {"Tst [g·cm]", "Tst"},    {"Ist [A]", "Ist"},
    {"n0 [r/min]", "n0"},       {"I0 [A]", "I0"},         {"Bdelta [Gs]", "Bdelta"},
    {"Bt2 [Gs]", "Bt2"},        {"Bj2 [Gs]", "Bj2"},      {"J [A/mm²]", "J"},
    {"AJ [A/cm·A/mm²]", "AJ"},  {"slot fill [%]", "slotFill"}, {"Ws", "Ws"},
    {"Dm [mm]", "Dm"},
};

// Returns the first column with that name; a missing one adds a failure and returns 0, so the
// check reads column 0 instead of going out of range.
std::size_t Column(const std::vector<std::string>& header, const std::string& name) {
  for (std::size_t i = 0; i < header.size(); ++i) {
    if (header[i] == name) return i;
  }
  ADD_FAILURE() << "no column " << name;
  return 0;
}

TEST(SweepAxis, Values) {
  const struct {
    const char* plan;
    std::vector<std::string> texts;
  } cases[] = {
      {"TxtL2=1.5:1.8:0.1", {"1.5", "1.6", "1.7", "1.8"}},  // 1.5 + 3·0.1 rounds above 1.8: still in
      {"TxtL2=0.1:0.5:0.1", {"0.1", "0.2", "0.3", "0.4", "0.5"}},
      {"TxtUn=24:12:-6", {"24", "18", "12"}},
      {"TxtL2=0:1:0.3", {"0", "0.3", "0.6", "0.9"}},         // 1.2 passes 1 by more than half a step
      {"TxtL2=0:1:0.4", {"0", "0.4", "0.8"}},                // 1.2 passes 1 by half a step
      {"TxtL2=0:1:0.45", {"0", "0.45", "0.9"}},
      {"TxtL2=2:2:1", {"2"}},
      {"TxtL2=2:2:-1", {"2"}},
      {"TxtL2=-1:1:1", {"-1", "0", "1"}},
      {"TxtL2=-0.2:0.2:0.2", {"-0.2", "0", "0.2"}},
      {"TxtL2=+1.50:2:0.25", {"1.5", "1.75", "2"}},
      {"TxtL2=1e-3:3e-3:1e-3", {"0.001", "0.002", "0.003"}},
      {"TxtNn=1e3:3e3:1e3", {"1000", "2000", "3000"}},
      {"Txtbt2=0.5:0.6:0.05", {"0.5", "0.55", "0.6"}},
  };
  for (const auto& c : cases) EXPECT_EQ(Axis(c.plan).texts, c.texts) << c.plan;
  // (3.5 - 1.5) / 0.1 gives 20 steps and so 21 values, the last printed as exactly "3.5".
  EXPECT_EQ(Axis("TxtL2=1.5:3.5:0.1").texts.size(), 21u);
  EXPECT_EQ(Axis("TxtL2=1.5:3.5:0.1").texts.back(), "3.5");
  // 1 to 1000000 by 1 is exactly 1000000 values, the limit; 0 to 1000000 in the error cases is one
  // more and is refused.
  EXPECT_EQ(Axis("TxtL2=1:1000000:1").texts.size(), kMaxSweepVariants);
}

// Every message starts with --sweep and the plan in quotes, then says what is wrong with it.
TEST(SweepAxis, Errors) {
  const struct {
    const char* plan;
    const char* error;
  } cases[] = {
      {"TxtL2", "--sweep \"TxtL2\": expected NAME=FROM:TO:STEP"},
      {"TxtL2=1:2", "--sweep \"TxtL2=1:2\": expected NAME=FROM:TO:STEP"},
      {"TxtL2=1:2:1:3", "--sweep \"TxtL2=1:2:1:3\": expected NAME=FROM:TO:STEP"},
      {"TxtFoo=1:2:1", "--sweep \"TxtFoo=1:2:1\": \"TxtFoo\" is not a box of a design file"},
      {"magnetShape=1:2:1", "--sweep \"magnetShape=1:2:1\": \"magnetShape\" is not a box of a design file"},
      {"=1:2:1", "--sweep \"=1:2:1\": \"\" is not a box of a design file"},
      {"TxtL2=a:2:1", "--sweep \"TxtL2=a:2:1\": \"a\" is not a number"},
      {"TxtL2=1,5:2:1", "--sweep \"TxtL2=1,5:2:1\": \"1,5\" is not a number"},
      {"TxtL2=1::1", "--sweep \"TxtL2=1::1\": \"\" is not a number"},
      {"TxtL2=nan:2:1", "--sweep \"TxtL2=nan:2:1\": \"nan\" is not a number"},
      {"TxtL2=1:inf:1", "--sweep \"TxtL2=1:inf:1\": \"inf\" is not a number"},
      {"TxtL2=1:2:0", "--sweep \"TxtL2=1:2:0\": the step is 0"},
      {"TxtL2=1:2:-0.1", "--sweep \"TxtL2=1:2:-0.1\": the step leads away from 2"},
      {"TxtUn=24:12:6", "--sweep \"TxtUn=24:12:6\": the step leads away from 12"},
      {"TxtL2=0:1000000:1", "--sweep \"TxtL2=0:1000000:1\": more than 1000000 values"},
      {"TxtL2=0:1:1e-300", "--sweep \"TxtL2=0:1:1e-300\": more than 1000000 values"},
      {"TxtL2=0:1e308:1e-300", "--sweep \"TxtL2=0:1e308:1e-300\": the range is too large"},
      {"TxtL2=-1e308:1e308:1", "--sweep \"TxtL2=-1e308:1e308:1\": the range is too large"},
  };
  for (const auto& c : cases) {
    const SweepAxisParse p = ParseSweepAxis(c.plan);
    EXPECT_FALSE(p.axis) << c.plan;
    EXPECT_EQ(p.error, c.error);
  }
}

// The model axis varies the calculation model; its rows are the runs in that model.
TEST(SweepAxis, ModelVariesLikeABox) {
  // The model axis takes a comma list of model names instead of FROM:TO:STEP, and each name may
  // appear once.
  EXPECT_EQ(Axis("model=classic,consistent").texts, (std::vector<std::string>{"classic", "consistent"}));
  EXPECT_EQ(Axis("model=consistent").texts, (std::vector<std::string>{"consistent"}));
  EXPECT_EQ(ParseSweepAxis("model=classic,exact").error,
            "--sweep \"model=classic,exact\": \"exact\" is not a model (classic or consistent)");
  EXPECT_EQ(ParseSweepAxis("model=classic,classic").error,
            "--sweep \"model=classic,classic\": the model classic is given twice");
  EXPECT_EQ(ParseSweepAxis("model=").error, "--sweep \"model=\": \"\" is not a model (classic or consistent)");

  const DesignInput base = Example("circular-slot-4pole");
  // One voltage and two models give two rows plus the header, three records in all.
  const SweepPlan plan = Plan({"TxtUn=24:24:1", "model=classic,consistent"});
  const std::optional<Table> table = ParseCsv(SweepCsv(base, plan));
  ASSERT_TRUE(table);
  ASSERT_EQ(table->size(), 3u);
  const std::vector<std::string>& header = table->front();
  for (std::size_t row = 1; row < 3; ++row) {
    // With one value on the first axis the rows follow the model list: classic first, then
    // consistent.
    const CalcModel model = row == 1 ? CalcModel::Classic : CalcModel::Consistent;
    EXPECT_EQ((*table)[row][Column(header, "model")], ModelName(model));
    DesignInput single = base;
    single.model = model;
    BatchOptions options;
    options.date = "01-02-2024";
    options.output = BatchOutput::Dump;
    const auto dump = DumpOf(RunBatch(single, options).out);
    EXPECT_EQ((*table)[row][Column(header, "n [r/min]")], dump.at("n")) << row;
    EXPECT_EQ((*table)[row][Column(header, "Bt2 [Gs]")], dump.at("Bt2")) << row;
  }
  EXPECT_NE((*table)[1][Column(header, "Bt2 [Gs]")], (*table)[2][Column(header, "Bt2 [Gs]")]);  // 4 poles
}

TEST(SweepShard, Parse) {
  const struct {
    const char* text;
    std::optional<std::pair<std::size_t, std::size_t>> shard;
  } cases[] = {
      {"0/1", std::pair<std::size_t, std::size_t>{0, 1}}, {"3/8", std::pair<std::size_t, std::size_t>{3, 8}},
      {"1/1", std::nullopt}, {"0/0", std::nullopt}, {"-1/4", std::nullopt}, {"1/", std::nullopt},
      {"/4", std::nullopt},  {"1-4", std::nullopt}, {"1/4x", std::nullopt}, {" 1/4", std::nullopt},
  };
  for (const auto& c : cases) {
    const std::optional<SweepShard> s = ParseShard(c.text);
    ASSERT_EQ(s.has_value(), c.shard.has_value()) << c.text;
    if (s) {
      EXPECT_EQ(std::make_pair(s->index, s->count), *c.shard) << c.text;
    }
  }
}

TEST(SweepGrid, FirstAxisVariesSlowest) {
  // 2 × 3 × 2 = 12 variants; the last axis changes fastest.
  const SweepGrid grid({Axis("TxtL2=1:2:1"), Axis("TxtUn=12:24:6"), Axis("TxtNn=1000:2000:1000")});
  ASSERT_EQ(grid.size(), 12u);
  std::vector<std::vector<std::string>> walked;
  for (const char* l2 : {"1", "2"}) {
    for (const char* un : {"12", "18", "24"}) {
      for (const char* nn : {"1000", "2000"}) walked.push_back({l2, un, nn});
    }
  }
  for (std::size_t v = 0; v < grid.size(); ++v) EXPECT_EQ(grid.TextsOf(v), walked[v]) << v;
  const DesignInput base = Example("flat-bottom-slot");
  // Variant 7 = 1·6 + 0·2 + 1, so TxtL2 has index 1 ("2"), TxtUn index 0 ("12") and TxtNn index 1
  // ("2000").
  const DesignInput variant = grid.VariantOf(base, 7);
  EXPECT_EQ(variant.texts.at("TxtL2"), "2");
  EXPECT_EQ(variant.texts.at("TxtUn"), "12");
  EXPECT_EQ(variant.texts.at("TxtNn"), "2000");
  // Boxes not on any axis keep the base design's text.
  EXPECT_EQ(variant.texts.at("TxtType"), base.texts.at("TxtType"));
  // 1000 × 1001 = 1001000 variants, over the limit, and such a grid has size 0.
  EXPECT_EQ(SweepGrid({Axis("TxtL2=1:1000:1"), Axis("TxtUn=1:1001:1")}).size(), 0u);  // over the limit
}

// Each row of a 3×3 sweep holds what one design run with those two texts typed in gives.
TEST(Sweep, RowsEqualSingleRuns) {
  const DesignInput base = Example("flat-bottom-slot");
  // 3 × 3 variants plus the header make 10 records.
  const SweepPlan plan = Plan({"TxtL2=2.3:2.5:0.1", "TxtUn=12:24:6"});
  const std::optional<Table> table = ParseCsv(SweepCsv(base, plan));
  ASSERT_TRUE(table);
  ASSERT_EQ(table->size(), 10u);
  const std::vector<std::string>& header = table->front();
  std::size_t row = 1;
  int completed = 0;
  for (const char* l2 : {"2.3", "2.4", "2.5"}) {
    for (const char* un : {"12", "18", "24"}) {
      const std::vector<std::string>& r = (*table)[row];
      ASSERT_EQ(r.size(), header.size());
      // The variant column counts rows from 0.
      EXPECT_EQ(r[Column(header, "variant")], std::to_string(row - 1));
      EXPECT_EQ(r[Column(header, "TxtL2")], l2);
      EXPECT_EQ(r[Column(header, "TxtUn")], un);
      DesignInput single = base;
      single.texts["TxtL2"] = l2;
      single.texts["TxtUn"] = un;
      BatchOptions options;
      options.date = "01-02-2024";
      options.output = BatchOutput::Dump;
      const BatchResult run = RunBatch(single, options);
      const auto dump = DumpOf(run.out);
      for (const auto& [column, field] : kColumnFields) {
        // A run that did not exit 0, or a field missing from its dump, leaves the cell empty.
        std::string expected = run.exitCode == 0 && dump.count(field) ? dump.at(field) : "";
        // The sweep shows eta in percent while the dump holds the fraction; the same float
        // conversion and %.9g printing are applied so the texts match byte for byte.
        if (field == "eta" && !expected.empty()) expected = G9(std::stof(expected) * 100.0);
        EXPECT_EQ(r[Column(header, column)], expected) << l2 << " " << un << " " << column;
      }
      // The rule cells are the rule ids at each level, as RuleIdsAt gives them for the single run.
      EXPECT_EQ(r[Column(header, "rules red")], RuleIdsAt(run.rules, RuleLevel::Red)) << l2 << " " << un;
      EXPECT_EQ(r[Column(header, "rules yellow")], RuleIdsAt(run.rules, RuleLevel::Yellow)) << l2 << " " << un;
      completed += run.exitCode == 0;
      ++row;
    }
  }
  EXPECT_GE(completed, 6);  // the sweep is meant to show results, not only refusals
}

TEST(Sweep, FailingVariantHasItsReportAndNoResults) {
  const DesignInput base = Example("flat-bottom-slot");
  DesignInput single = base;
  single.texts["TxtL2"] = "1.5";
  BatchOptions options;
  options.date = "01-02-2024";
  const BatchResult run = RunBatch(single, options);
  // A core length of 1.5 makes the single run stop with exit code 2.
  ASSERT_EQ(run.exitCode, 2);
  // 9 is the length of " stops=1 ", so text is the report after that marker.
  const std::string text = run.reports.substr(run.reports.find(" stops=1 ") + 9);

  // 1.5 to 2.5 by 1 gives the failing 1.5 and the completing 2.5, two rows after the header.
  const std::optional<Table> table = ParseCsv(SweepCsv(base, Plan({"TxtL2=1.5:2.5:1"})));
  ASSERT_TRUE(table);
  ASSERT_EQ(table->size(), 3u);
  const std::vector<std::string>& header = (*table)[0];
  const std::vector<std::string>& failed = (*table)[1];
  const std::vector<std::string>& completed = (*table)[2];
  // The cell holds the report without its final line feed.
  EXPECT_EQ(failed[Column(header, "report")] + "\n", text);
  EXPECT_EQ(completed[Column(header, "report")], "");
  for (const auto& [column, field] : kColumnFields) {
    EXPECT_EQ(failed[Column(header, column)], "") << column;
    EXPECT_NE(completed[Column(header, column)], "") << column;
  }
}

TEST(Sweep, ImpossibleGeometryIsRefusedInItsRow) {
  // The yoke height is (1.9 - D2i)/2 - 0.4 cm: a bore of 1.2 cm leaves none.
  const std::optional<Table> table = ParseCsv(SweepCsv(Example("flat-bottom-slot"), Plan({"TxtD2i=1:1.2:0.2"})));
  ASSERT_TRUE(table);
  ASSERT_EQ(table->size(), 3u);
  const std::vector<std::string>& header = (*table)[0];
  EXPECT_EQ((*table)[1][Column(header, "report")], "");
  EXPECT_NE((*table)[1][Column(header, "n [r/min]")], "");
  EXPECT_EQ((*table)[2][Column(header, "report")],
            "电枢轭高为零或负值：槽深与冲片内径超出了电枢外径，请检查槽形尺寸与电枢冲片内径。");
  EXPECT_EQ((*table)[2][Column(header, "n [r/min]")], "");
}

TEST(Sweep, ThreadsGiveTheSameBytes) {
  const DesignInput base = Example("ring-magnet");
  // 9 core lengths × 3 voltages give 27 rows plus the header, the 28 line feeds checked below.
  const std::string one = SweepCsv(base, Plan({"TxtL2=2.5:4.5:0.25", "TxtUn=12:36:12"}, 1));
  for (unsigned threads : {2u, 4u, 16u}) {
    // Identical bytes at 2, 4 and 16 threads mean the rows come out in variant order whatever
    // finishes first.
    EXPECT_EQ(SweepCsv(base, Plan({"TxtL2=2.5:4.5:0.25", "TxtUn=12:36:12"}, threads)), one) << threads;
  }
  EXPECT_EQ(std::count(one.begin(), one.end(), '\n'), 28);
}

TEST(Sweep, ShardsJoinToTheWhole) {
  const DesignInput base = Example("flat-bottom-slot");
  // 11 core lengths × 3 voltages make 33 variants; the whole sweep uses 2 threads and the shards
  // 3, so the thread count plays no part.
  const std::vector<std::string> axes{"TxtL2=1.9:2.9:0.1", "TxtUn=6:12:3"};
  const std::optional<Table> whole = ParseCsv(SweepCsv(base, Plan(axes, 2)));
  ASSERT_TRUE(whole);
  // With 40 shards there are more shards than variants, and some shards hold only the header.
  for (std::size_t count : {1u, 2u, 3u, 5u, 40u}) {
    std::map<long, std::vector<std::string>> joined;
    for (std::size_t index = 0; index < count; ++index) {
      const std::optional<Table> shard = ParseCsv(SweepCsv(base, Plan(axes, 3, {index, count})));
      ASSERT_TRUE(shard);
      EXPECT_EQ(shard->front(), whole->front());
      for (std::size_t r = 1; r < shard->size(); ++r) {
        const long variant = std::stol((*shard)[r][0]);
        EXPECT_EQ(variant % static_cast<long>(count), static_cast<long>(index));
        EXPECT_TRUE(joined.emplace(variant, (*shard)[r]).second) << "variant twice: " << variant;
      }
    }
    Table rows{whole->front()};
    // The map sorts by variant number, so the joined rows follow variant order as the whole sweep
    // does.
    for (auto& [variant, record] : joined) rows.push_back(record);
    EXPECT_EQ(rows, *whole) << count << " shards";
  }
}

TEST(Sweep, WriteFailureStopsTheSweep) {
  int calls = 0;
  // The writer returns false on its third call; RunSweep must then report failure and make no
  // further call.
  const bool written = RunSweep(Example("flat-bottom-slot"), Plan({"TxtL2=2:3:0.1"}), [&](std::string_view) {
    ++calls;
    return calls < 3;
  });
  EXPECT_FALSE(written);
  EXPECT_EQ(calls, 3);
}

TEST(Csv, RecordsReadBack) {
  // The records hold commas, quotes, line breaks, CR LF, leading and trailing blanks, a single
  // empty field and non-ASCII text.
  const std::vector<std::vector<std::string>> cases = {
      {"ZYT-50, \"特\"", "1.5", ""},
      {"a\"b", "\"", "\"\"", ","},
      {"line\nbreak", "cr\r\nlf", " lead", "trail "},
      {""},
      {"电枢铁心长度l2(cm)输入错误或没有输入，请重新输入"},
  };
  std::string text;
  for (const auto& record : cases) text += CsvRecord(record);
  const std::optional<Table> back = ParseCsv(text);
  ASSERT_TRUE(back);
  EXPECT_EQ(*back, Table(cases.begin(), cases.end()));
  // A plain field stays bare; one with a comma or quote is quoted and its quotes doubled.
  EXPECT_EQ(CsvRecord({"a", "b,c", "d\"e"}), "a,\"b,c\",\"d\"\"e\"\n");
  // A quote inside an unquoted field, text after a closing quote, a quote never closed, and a
  // missing final line end.
  for (const char* malformed : {"a\"b\n", "\"a\"b\n", "\"open\n", "a,b"}) EXPECT_FALSE(ParseCsv(malformed)) << malformed;
}

TEST(SweepCommandLine, Accepted) {
  // -j takes its number as the next argument or joined, as in -j8.
  const CliParse p = ParseCommandLine({"m.design", "--sweep", "TxtL2=1:2:0.5", "--sweep", "TxtUn=12:24:6", "--csv",
                                       "-j", "3", "--shard", "1/4", "--recalc"});
  ASSERT_TRUE(p.args) << p.error;
  ASSERT_EQ(p.args->sweeps.size(), 2u);
  EXPECT_EQ(p.args->sweeps[0].name, "TxtL2");
  EXPECT_EQ(p.args->sweeps[0].texts, (std::vector<std::string>{"1", "1.5", "2"}));
  EXPECT_EQ(p.args->sweeps[1].name, "TxtUn");
  EXPECT_EQ(p.args->threads, 3u);
  ASSERT_TRUE(p.args->shard);
  EXPECT_EQ(p.args->shard->index, 1u);
  EXPECT_EQ(p.args->shard->count, 4u);
  EXPECT_TRUE(p.args->options.recalc);
  const CliParse q = ParseCommandLine({"m.design", "--chart", "--csv", "--png", "a.png", "--pdf", "b.pdf",
                                       "--size", "800x600", "-j8"});
  // Rejected because -j is given without --sweep.
  EXPECT_FALSE(q.args);  // -j without --sweep
  const CliParse r = ParseCommandLine({"m.design", "--chart", "--csv", "--png", "a.png", "--svg", "c.svg",
                                       "--pdf", "b.pdf", "--size", "800x600"});
  ASSERT_TRUE(r.args) << r.error;
  EXPECT_EQ(r.args->png, "a.png");
  EXPECT_EQ(r.args->svg, "c.svg");
  EXPECT_EQ(r.args->pdf, "b.pdf");
  EXPECT_EQ(std::make_pair(r.args->width, r.args->height), std::make_pair(800, 600));
  const CliParse plain = ParseCommandLine({"m.design", "--png", "a.png"});
  ASSERT_TRUE(plain.args) << plain.error;
  // Without --size the picture is 513 by 281 pixels.
  EXPECT_EQ(std::make_pair(plain.args->width, plain.args->height), std::make_pair(513, 281));
}

TEST(SweepCommandLine, Errors) {
  const struct {
    std::vector<std::string> args;
    const char* error;
  } cases[] = {
      {{"m.design", "--sweep"}, "--sweep needs NAME=FROM:TO:STEP"},
      {{"m.design", "--sweep", "TxtL2=1:2:0"}, "--sweep \"TxtL2=1:2:0\": the step is 0"},
      {{"m.design", "--sweep", "TxtL2=1:2:1", "--sweep", "TxtL2=3:4:1"}, "--sweep TxtL2 given twice"},
      {{"m.design", "--sweep", "TxtL2=1:1000:1", "--sweep", "TxtUn=1:1001:1"}, "the sweep has more than 1000000 variants"},
      {{"m.design", "--sweep", "TxtL2=1:2:1", "--dump"}, "--sweep does not go with --dump, --summary or --chart"},
      {{"m.design", "--sweep", "TxtL2=1:2:1", "--torque", "5"}, "--sweep does not go with --torque"},
      {{"m.design", "--sweep", "TxtL2=1:2:1", "--gbk"}, "--sweep writes UTF-8 CSV; leave out --gbk"},
      {{"m.design", "--sweep", "TxtL2=1:2:1", "--png", "a.png"}, "--sweep does not go with --png, --svg, --pdf or --size"},
      {{"m.design", "-j", "2"}, "-j and --shard go with --sweep"},
      {{"m.design", "--shard", "0/2"}, "-j and --shard go with --sweep"},
      {{"m.design", "--sweep", "TxtL2=1:2:1", "-j"}, "-j needs a number of threads"},
      {{"m.design", "--sweep", "TxtL2=1:2:1", "-j", "0"}, "-j \"0\" is not a number of threads from 1 to 1024"},
      {{"m.design", "--sweep", "TxtL2=1:2:1", "-j1025"}, "-j \"1025\" is not a number of threads from 1 to 1024"},
      {{"m.design", "--sweep", "TxtL2=1:2:1", "-j", "two"}, "-j \"two\" is not a number of threads from 1 to 1024"},
      {{"m.design", "--sweep", "TxtL2=1:2:1", "--shard", "2/2"}, "--shard \"2/2\" is not I/N with 0 <= I < N"},
      {{"m.design", "--sweep", "TxtL2=1:2:1", "--shard"}, "--shard needs I/N"},
      {{"m.design", "--csv"}, "--csv goes with --sweep or --chart"},
      {{"m.design", "--dump", "--csv"}, "--csv goes with --sweep or --chart"},
      {{"m.design", "--chart", "--csv", "--gbk"}, "--csv writes UTF-8; leave out --gbk"},
      {{"m.design", "--png"}, "--png needs a file name"},
      {{"m.design", "--pdf", ""}, "--pdf needs a file name"},
      {{"m.design", "--svg", "a", "--svg", "b"}, "--svg given twice"},
      {{"m.design", "--size", "800x600"}, "--size goes with --png, --svg or --pdf"},
      {{"m.design", "--png", "a.png", "--size", "800"}, "--size \"800\" is not WxH (1 to 20000 pixels each)"},
      {{"m.design", "--png", "a.png", "--size", "0x5"}, "--size \"0x5\" is not WxH (1 to 20000 pixels each)"},
      {{"m.design", "--png", "a.png", "--size", "20001x5"}, "--size \"20001x5\" is not WxH (1 to 20000 pixels each)"},
      {{"m.design", "--png", "a.png", "--size", "-5x5"}, "--size \"-5x5\" is not WxH (1 to 20000 pixels each)"},
      {{"m.design", "--png", "a.png", "--size"}, "--size needs WxH in pixels"},
  };
  for (const auto& c : cases) {
    const CliParse p = ParseCommandLine(c.args);
    EXPECT_FALSE(p.args) << c.error;
    EXPECT_EQ(p.error, c.error);
    // Every one of these errors sets exportUsage.
    EXPECT_TRUE(p.exportUsage) << c.error;
  }
  // The --dump with --chart combination leaves exportUsage false.
  EXPECT_FALSE(ParseCommandLine({"m.design", "--dump", "--chart"}).exportUsage);
}

// The built command on the example: 21 × 3 variants, one header, every record as wide as it.
TEST(SweepCommand, DoneWhenSweep) {
  const fixtures::Outcome run = fixtures::Calc(std::string(TESSAVAR_EXAMPLES) +
                                              "/ferrite-arc-pear.design --sweep TxtL2=1.5:3.5:0.1 --sweep TxtUn=12:24:6 --csv");
  EXPECT_EQ(run.code, 0) << run.err;
  const std::string& out = run.out;
  const std::optional<Table> table = ParseCsv(out);
  ASSERT_TRUE(table);
  // 21 core lengths × 3 voltages = 63 rows plus one header = 64 records.
  ASSERT_EQ(table->size(), 64u);
  for (const auto& record : *table) EXPECT_EQ(record.size(), table->front().size());
  // Column 0 is the variant number, so columns 1 and 2 are the two swept boxes; the last row holds
  // the last value of each axis.
  EXPECT_EQ((*table)[63][1], "3.5");
  EXPECT_EQ((*table)[63][2], "24");
  // Records end with a bare LF, never CR LF.
  EXPECT_EQ(out.find('\r'), std::string::npos);
}

}  // namespace
}  // namespace tessavar
