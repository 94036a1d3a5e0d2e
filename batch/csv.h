// CSV as RFC 4180 describes it, for spreadsheets: fields separated by commas, a field quoted when it
// holds a comma, a double quote, CR or LF (quotes inside doubled). Records end with LF only: every
// spreadsheet and every text tool reads that, and it keeps shards joinable with sort and cat.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tessavar {

// One field, quoted when it has to be.
std::string CsvField(std::string_view text);

// The fields joined by commas, with the LF that ends the record.
std::string CsvRecord(const std::vector<std::string>& fields);

}  // namespace tessavar
