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
