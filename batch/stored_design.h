// Stored designs for the batch command: a record of the design store as the design input the data
// manager's "重算(&N)" puts into the two design windows, looked up by its number (编号).
//
// "重算(&N)" copies the 42 input boxes and the four performance boxes as they stand; the option
// codes (磁钢形状, 磁钢材料, 转子槽形: 1, 2 or 3) choose the options, a code that chooses nothing
// leaves its group without a choice except the slot shape, which then is circular; a grade outside
// the grade list selects nothing. A code that is not empty and not 1, 2 or 3 chooses nothing here;
// the data manager leaves such a group as the record shown before it had it.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "batch/design_file.h"
#include "store/design_record.h"

namespace tessavar {

DesignInput DesignInputFromRecord(const store::DesignRecord& record);

// One record of the store in the listing: its number, model (电机型号) and the date of its sheet.
struct StoredDesignEntry {
  std::string number;
  std::string model;
  std::string date;  // MM-DD-YYYY from the sheet's title line; empty when the sheet has none
  store::DesignRecord record;
  CalcModel calcModel = CalcModel::Classic;  // from the store's model table beside the records
};

struct StoredDesigns {
  std::vector<StoredDesignEntry> entries;  // in table order
  std::string error;                       // the store cannot be opened or read
};

// Reads every record of the store at path, opened for reading only.
StoredDesigns ReadStoredDesigns(const std::string& path);

// "NUMBER\tMODEL\tDATE" per record, LF-ended.
std::string StoredDesignListing(const StoredDesigns& designs);

struct StoredDesignPick {
  std::optional<DesignInput> design;
  std::string error;
  std::string notice;  // several records carry the number: the first is taken
};

// The record whose number (编号, its whole-number value) is number.
StoredDesignPick PickStoredDesign(const StoredDesigns& designs, long number);

}  // namespace tessavar
