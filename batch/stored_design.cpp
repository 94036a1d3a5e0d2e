/*
 * Turns the records of a design store into design inputs for the batch command. ReadStoredDesigns
 * walks the store from first to last record, opened for reading only, keeping each record with its
 * number, model text, sheet date and calculation model, and stops with an error at the first store
 * call that fails. PickStoredDesign matches entries by the numeric value of their number and
 * converts the first match with DesignInputFromRecord, which copies the box texts and maps each
 * option group's stored code to the shape and material fields.
 */
#include "batch/stored_design.h"

#include <cmath>

#include "common/numeric_text.h"
#include "engine/box_names.h"
#include "engine/grade_names.h"
#include "store/calibration_table.h"
#include "store/record_store.h"

namespace tessavar {

namespace {

// The option a code chooses (1, 2, 3 by its value), none for any other code.
int CodeChoice(const std::string& code) {
  // The code is compared by its numeric value, not its text; an empty or unreadable code, 0, 4 or
  // 1.5 all give 0.
  if (code.empty()) return 0;
  const std::optional<double> v = ValOf(code);
  if (!v) return 0;
  for (int i = 1; i <= 3; ++i)
    if (*v == i) return i;
  return 0;
}

// The date MM-DD-YYYY at the end of the sheet's first non-blank line.
std::string SheetDate(const std::string& sheet) {
  // Trailing spaces and carriage returns are dropped and blank lines skipped; only the first line
  // with text is looked at, and it gives a date only when it is ten characters or longer and its
  // last ten have '-' at places 2 and 5.
  std::size_t start = 0;
  while (start < sheet.size()) {
    std::size_t end = sheet.find('\n', start);
    if (end == std::string::npos) end = sheet.size();
    std::string line = sheet.substr(start, end - start);
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
    if (!line.empty()) {
      if (line.size() < 10) return {};
      const std::string date = line.substr(line.size() - 10);
      const bool shaped = date[2] == '-' && date[5] == '-';
      return shaped ? date : std::string();
    }
    start = end + 1;
  }
  return {};
}

}  // namespace

DesignInput DesignInputFromRecord(const store::DesignRecord& record) {
  DesignInput d;
  // Set with insert_or_assign, so a name in both lists ends with the value read for the
  // performance list.
  for (std::string_view name : kInputBoxNames) d.texts.insert_or_assign(std::string(name), record.GetByControl(name));
  for (std::string_view name : kPerformanceBoxNames)
    d.texts.insert_or_assign(std::string(name), record.GetByControl(name));

  // Each option group as "重算(&N)" chooses it: the option of the stored code, else the group's fallback.
  d.magnetShape = MagnetShape::None;
  d.magnetMaterial = MagnetMaterial::None;
  d.slotShape = SlotShape::None;
  for (const OptionGroup& group : kOptionGroups) {
    const int code = CodeChoice(record.Get(group.column));
    // Code 1 takes options[0]; a code of 0 leaves chosen empty, which falls to the group's
    // recalcFallback.
    std::string_view chosen = code > 0 ? group.options[std::size_t(code - 1)] : std::string_view();
    if (chosen.empty()) chosen = group.recalcFallback;
    // Each group's chosen text is compared with every option text, so it sets whichever field it
    // matches; a text matching none leaves the fields as they are.
    if (chosen == "OptCiWa") d.magnetShape = MagnetShape::Arc;
    if (chosen == "OptCiHuan") d.magnetShape = MagnetShape::Ring;
    if (chosen == "OptTieYang") d.magnetMaterial = MagnetMaterial::Ferrite;
    if (chosen == "OptLvnie") d.magnetMaterial = MagnetMaterial::AlNiCo;
    if (chosen == "OptXitu") d.magnetMaterial = MagnetMaterial::RareEarthCobalt;
    if (chosen == "OptZhuanlx") d.slotShape = SlotShape::Pear;
    if (chosen == "OptZhuanpd") d.slotShape = SlotShape::FlatBottom;
    if (chosen == "OptZhuanyx") d.slotShape = SlotShape::Circular;
  }
  const std::string grade = record.Get(kGradeColumnName);
  // A grade outside the listed grades becomes empty, so the design selects no grade.
  d.grade = IsListedGrade(grade) ? grade : std::string();
  return d;
}

StoredDesigns ReadStoredDesigns(const std::string& path) {
  StoredDesigns out;
  store::DesignRecordStore store;
  store::OpenOptions options;
  options.readOnly = true;
  if (const store::StoreError e = store.Open(path, options); !e.ok()) {
    out.error = path + ": " + e.message;
    return out;
  }
  // An empty store gives no entries and no error, without calling MoveFirst.
  if (store.RecordCount() == 0) return out;
  if (const store::StoreError e = store.MoveFirst(); !e.ok()) {
    out.error = path + ": " + e.message;
    return out;
  }
  while (!store.Eof()) {
    StoredDesignEntry entry;
    if (const store::StoreError e = store.Read(entry.record); !e.ok()) {
      out.error = path + ": " + e.message;
      return out;
    }
    entry.number = entry.record.Get(store::kNumberColumn);
    entry.model = entry.record.GetByControl("TxtType");
    entry.date = SheetDate(entry.record.Get(store::kSheetColumn));
    // Without a bookmark the entry keeps the Classic model its field starts with.
    if (const std::optional<store::Bookmark> at = store.GetBookmark()) {
      if (const store::StoreError e = store::LoadModel(path, *at, entry.calcModel); !e.ok()) {
        out.error = path + ": " + e.message;
        return out;
      }
    }
    out.entries.push_back(std::move(entry));
    if (const store::StoreError e = store.MoveNext(); !e.ok()) {
      out.error = path + ": " + e.message;
      return out;
    }
  }
  return out;
}

std::string StoredDesignListing(const StoredDesigns& designs) {
  std::string out;
  for (const StoredDesignEntry& e : designs.entries) out += e.number + "\t" + e.model + "\t" + e.date + "\n";
  return out;
}

StoredDesignPick PickStoredDesign(const StoredDesigns& designs, long number) {
  StoredDesignPick pick;
  int found = 0;
  for (const StoredDesignEntry& e : designs.entries) {
    const std::optional<double> v = ValOf(e.number);
    // An entry whose number does not read as a number is skipped; matching is by value, not by
    // text.
    if (!v || *v != static_cast<double>(number)) continue;
    // Only the first match is converted; later ones are only counted, so three records numbered 5
    // give the notice "3 records are numbered 5; the first is run".
    if (found++ == 0) {
      pick.design = DesignInputFromRecord(e.record);
      pick.design->model = e.calcModel;
    }
  }
  if (found == 0) pick.error = "no record numbered " + std::to_string(number);
  if (found > 1) pick.notice = std::to_string(found) + " records are numbered " + std::to_string(number) + "; the first is run";
  return pick;
}

}  // namespace tessavar
