// CSV as RFC 4180 describes it, for spreadsheets: fields separated by commas, a field quoted when it
// holds a comma, a double quote, CR or LF (quotes inside doubled). Records end with LF only: every
// spreadsheet and every text tool reads that, and it keeps shards joinable with sort and cat.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tessavar {

// One field, quoted when it has to be. A text a spreadsheet would take for a formula (one that
// starts with "=", "+", "-", "@", a tab or CR) gets a leading "'" first, so it shows as the text it
// is; numbers ("-5", "+1e3", "-inf") and the lone "-" of a missing value stay as they are.
std::string CsvField(std::string_view text);

// The fields joined by commas, with the LF that ends the record.
std::string CsvRecord(const std::vector<std::string>& fields);

}  // namespace tessavar

namespace tessavar {

// One record read back: its fields (quotes removed, doubled quotes made single) and the line it
// starts on (1 for the first).
struct CsvRow {
  std::size_t line = 0;
  std::vector<std::string> fields;
};

struct CsvRead {
  std::vector<CsvRow> rows;
  std::string error;  // "第 N 行：…" when a quoted field does not end; rows read so far are kept
};

// Reads records separated by sep (',' ';' or tab) as RFC 4180 has them: a field may be quoted and
// then hold the separator, line ends and doubled quotes. Lines of white space only are skipped; CR
// LF ends a record as LF does.
CsvRead ReadCsvRecords(std::string_view text, char sep);

}  // namespace tessavar
