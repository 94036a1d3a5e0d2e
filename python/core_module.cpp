// tessavar._core: the engine and the batch library's sweeps for Python (pybind11).
//
// Every call runs its designs through the batch library's one run function, as the batch command
// does, and lets go of the interpreter lock while designs run, so several Python threads may run
// designs at once. The texts handed back are the batch command's own: the sheet, the summary, the
// sweep's CSV records, the calibration's text.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <sys/stat.h>
#include <time.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "engine/calibration.h"
#include "engine/design_rules.h"
#include "batch/batch_run.h"
#include "batch/calibrate.h"
#include "batch/design_file.h"
#include "batch/design_file_writer.h"
#include "batch/optimize.h"
#include "batch/active_mass.h"
#include "batch/design_run.h"
#include "batch/material_grades.h"
#include "batch/rules_file.h"
#include "batch/sweep.h"

namespace py = pybind11;

namespace tessavar {
namespace {

constexpr const char* kOptionNames[] = {"magnetShape", "magnetMaterial", "slotShape"};

bool IsOptionName(std::string_view name) {
  for (const char* option : kOptionNames) {
    if (name == option) return true;
  }
  return false;
}

std::string TypeName(py::handle value) {
  return py::str(py::type::handle_of(value).attr("__name__")).cast<std::string>();
}

// The UTF-8 bytes of a str; ValueError naming where it stands when it has none (a lone surrogate).
std::string Utf8Of(const std::string& where, py::handle text) {
  Py_ssize_t size = 0;
  const char* data = PyUnicode_AsUTF8AndSize(text.ptr(), &size);
  if (data == nullptr) {
    PyErr_Clear();
    throw py::value_error(where + ": not valid text (it holds a lone surrogate, which UTF-8 cannot hold)");
  }
  return std::string(data, static_cast<std::size_t>(size));
}

bool IsByteString(py::handle value) {
  return PyBytes_Check(value.ptr()) || PyByteArray_Check(value.ptr()) || PyMemoryView_Check(value.ptr());
}

// A file's path from a str or a path-like object, as the operating system takes it (a name that
// was not UTF-8 comes back as its bytes); ValueError naming where it stands otherwise.
std::optional<std::string> PathOf(const std::string& where, py::handle value) {
  if (!py::isinstance<py::str>(value) && !py::hasattr(value, "__fspath__")) return std::nullopt;
  if (PyUnicode_Check(value.ptr())) {
    // A str is encoded as os.fsencode encodes it; one it cannot encode is left to os.fsencode, for its message.
    if (PyObject* bytes = PyUnicode_EncodeFSDefault(value.ptr())) {
      return py::reinterpret_steal<py::bytes>(bytes).cast<std::string>();
    }
    PyErr_Clear();
  }
  try {
    const py::object bytes = py::module_::import("os").attr("fsencode")(value);
    return bytes.cast<std::string>();
  } catch (py::error_already_set& e) {
    throw py::value_error(where + ": not a usable file name (" + std::string(e.what()) + ")");
  }
}

// A number where only a number belongs (a text, bytes or a bool is refused).
double NumberOf(const std::string& where, py::handle value) {
  if (py::isinstance<py::str>(value) || IsByteString(value) || py::isinstance<py::bool_>(value) ||
      !(py::isinstance<py::int_>(value) || py::hasattr(value, "__float__"))) {
    throw py::value_error(where + ": expected a number, not " + TypeName(value));
  }
  double v = 0;
  try {
    v = value.cast<double>();
  } catch (const py::cast_error&) {
    throw py::value_error(where + ": expected a number, not " + TypeName(value));
  } catch (py::error_already_set&) {
    throw py::value_error(where + ": the number is out of range");
  }
  if (!std::isfinite(v)) throw py::value_error(where + ": the number is not finite");
  return v;
}

// The text a design-file line would hold for a Python value (a text as it is, an integer in
// decimal, a float as the shortest decimal that reads back as it, never in exponent form);
// ValueError naming where it stands (design["TxtUn"], torques[0] …) otherwise.
std::string ValueText(const std::string& where, py::handle value, bool numbers = true) {
  const auto fail = [&](const std::string& why) { return py::value_error(where + ": " + why); };
  const auto typeName = [&] { return TypeName(value); };
  if (py::isinstance<py::str>(value)) {
    std::string text = Utf8Of(where, value);
    // A design file holds one value a line: a line end inside a value would be read as a new name.
    if (text.find_first_of("\r\n") != std::string::npos) throw fail("a box text cannot hold a line end");
    return text;
  }
  if (!numbers || py::isinstance<py::bool_>(value)) throw fail("expected a text, not " + typeName());
  if (py::isinstance<py::int_>(value)) return py::str(value).cast<std::string>();
  if (IsByteString(value)) throw fail("expected a text or a number, not " + typeName());
  if (py::isinstance<py::float_>(value) || py::hasattr(value, "__float__")) return ShortestDecimal(NumberOf(where, value));
  throw fail("expected a text or a number, not " + typeName());
}

// Whether a key is a box of a design file, remembered for the box names met (a loop of runs asks
// about the same few dozen names at every call). Called with the interpreter lock held.
bool IsBoxKey(std::string_view key) {
  static auto* boxes = new std::set<std::string, std::less<>>;  // never destroyed: used until exit
  if (boxes->count(key) != 0) return true;
  if (!IsDesignBoxName(key)) return false;
  boxes->emplace(key);
  return true;
}

// A dict's design read as the lines of one design file; nullopt when anything in it is amiss (a
// key that is no box, a value of the wrong type, a line the reader refuses), for SharedDesignOf to name
// it. The option, CmbCL and model lines are read at once by the design-file reader; a box line's
// text is the box's text as it is, which is what the reader does with it, so the boxes are put
// in directly. Read at once, the lines give what each line read on the initial texts gives: every
// name sets its own part only (the grades are taken as typed, not trimmed as file lines are).
std::optional<DesignInput> DesignOfLines(const py::dict& design) {
  std::string lines;  // the lines for the reader
  std::vector<std::pair<std::string_view, std::string>> boxes;
  std::string magnetGrade, brushGrade;
  boxes.reserve(static_cast<std::size_t>(PyDict_Size(design.ptr())));
  try {
    for (const auto& [k, v] : design) {
      if (!PyUnicode_Check(k.ptr())) return std::nullopt;
      Py_ssize_t size = 0;
      const char* data = PyUnicode_AsUTF8AndSize(k.ptr(), &size);  // kept by the key, which the dict holds
      if (data == nullptr) {
        PyErr_Clear();
        return std::nullopt;
      }
      const std::string_view key(data, static_cast<std::size_t>(size));
      if (IsBoxKey(key)) {
        boxes.emplace_back(key, ValueText("", v, true));
      } else if (key == "magnetGrade" || key == "brushGrade") {
        (key == "magnetGrade" ? magnetGrade : brushGrade) = ValueText("", v, false);
      } else if (key == "CmbCL" || key == "model" || IsOptionName(key)) {
        lines.append(key).append("=").append(ValueText("", v, false)).append("\n");
      } else {
        return std::nullopt;
      }
    }
  } catch (const py::builtin_exception&) {
    return std::nullopt;
  } catch (const py::error_already_set&) {
    return std::nullopt;
  }
  DesignParse parse = ParseDesignText(lines, "design");
  if (!parse.design) return std::nullopt;
  for (auto& [key, text] : boxes) parse.design->texts.insert_or_assign(std::string(key), std::move(text));
  parse.design->magnetGrade = std::move(magnetGrade);
  parse.design->brushGrade = std::move(brushGrade);
  return std::move(parse.design);
}

// A parsed file kept for the next call that reads the same path: a loop of runs on one design
// file, or on one materials library, reads and parses it once. A kept file is used only while the
// file's identity (device, inode, size, modification and change times) is what it was, and only
// when it had last changed at least kSettledSeconds before it was read: a file written again since
// has a later time than that, even on a file system with coarse timestamps, so it differs. A file
// that changed just before it was read is read again at every call until it has settled. Errors
// are not kept (they are read again, and say what is wrong now). Called with the interpreter lock
// held; Read lets go of it while it reads.
template <class Parsed>
class ReadFiles {
 public:
  // read(path) gives a pair (std::optional<Parsed>, error text). once: the file is part of the
  // installed package (the shipped library), read once in the program's life like its modules.
  template <class Read>
  std::pair<std::shared_ptr<const Parsed>, std::string> Get(const std::string& path, Read read, bool once = false) {
    // Two seconds: FAT's modification times are two seconds apart, and more than a clock tick on
    // every other file system.
    constexpr long kSettledSeconds = 2;
    const auto it = kept_.find(path);
    if (once && it != kept_.end() && it->second.once) return {it->second.parsed, {}};
    struct stat before {};
    const bool known = ::stat(path.c_str(), &before) == 0 && S_ISREG(before.st_mode);
    if (known && it != kept_.end() && Same(it->second.status, before) &&
        Seconds(before.st_mtim) + kSettledSeconds <= it->second.readAt &&
        Seconds(before.st_ctim) + kSettledSeconds <= it->second.readAt) {
      return {it->second.parsed, {}};
    }
    timespec now {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    auto [parsed, error] = read(path);
    if (!parsed) return {nullptr, std::move(error)};
    auto shared = std::make_shared<const Parsed>(std::move(*parsed));
    if (known) {
      // A handful of files at most are in use at once; a program going through many starts afresh.
      constexpr std::size_t kMostKept = 32;
      if (kept_.size() >= kMostKept) kept_.clear();
      kept_[path] = Kept{before, now.tv_sec, shared, once};
    }
    return {shared, {}};
  }

 private:
  struct Kept {
    struct stat status;
    long readAt;  // s since the epoch, when the read began
    std::shared_ptr<const Parsed> parsed;
    bool once;  // read for a Get with once
  };
  static long Seconds(const timespec& t) { return static_cast<long>(t.tv_sec) + (t.tv_nsec > 0 ? 1 : 0); }
  static bool Same(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size &&
           a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec &&
           a.st_ctim.tv_sec == b.st_ctim.tv_sec && a.st_ctim.tv_nsec == b.st_ctim.tv_nsec;
  }

  std::map<std::string, Kept> kept_;  // guarded by the interpreter lock
};

ReadFiles<DesignInput>& DesignFiles() {
  static auto* files = new ReadFiles<DesignInput>;  // never destroyed: runs may go on at exit
  return *files;
}

ReadFiles<MaterialLibrary>& MaterialsFiles() {
  static auto* files = new ReadFiles<MaterialLibrary>;
  return *files;
}

// The design of the last dict given, kept with that dict's keys and values: a loop of runs on one
// dict, or on dicts made from one (dict(base, TxtUn=v)), reads only what differs. Only texts,
// ints and floats of their exact types are compared, by identity: the kept references hold them,
// and they cannot change. Guarded by the interpreter lock (nothing here runs Python code).
struct LastDict {
  std::vector<std::pair<py::object, py::object>> items;  // in the dict's order
  std::shared_ptr<const DesignInput> design;
};

LastDict& LastDictDesign() {
  static auto* last = new LastDict;  // never destroyed: its references outlive the interpreter
  return *last;
}

bool IsPlainValue(PyObject* value) {
  return PyUnicode_CheckExact(value) || PyLong_CheckExact(value) || PyFloat_CheckExact(value);
}

// The design of a dict from the last one's, when the keys are the same in the same order and the
// values that differ are plain values of boxes (the last one's own design when none differs);
// nullptr otherwise.
std::shared_ptr<const DesignInput> DesignFromLast(const py::dict& design, bool& same) {
  const LastDict& last = LastDictDesign();
  if (!last.design || static_cast<std::size_t>(PyDict_Size(design.ptr())) != last.items.size()) return nullptr;
  Py_ssize_t pos = 0;
  PyObject* key = nullptr;
  PyObject* value = nullptr;
  std::vector<std::pair<std::string_view, PyObject*>> changed;
  for (std::size_t i = 0; PyDict_Next(design.ptr(), &pos, &key, &value); ++i) {
    if (key != last.items[i].first.ptr()) return nullptr;
    if (value == last.items[i].second.ptr()) continue;
    if (!IsPlainValue(value)) return nullptr;
    Py_ssize_t size = 0;
    const char* data = PyUnicode_AsUTF8AndSize(key, &size);  // a kept key: read before
    const std::string_view name(data, static_cast<std::size_t>(size));
    if (!IsBoxKey(name)) return nullptr;
    changed.emplace_back(name, value);
  }
  same = changed.empty();
  if (same) return last.design;
  std::vector<std::string> texts;
  try {
    for (const auto& c : changed) texts.push_back(ValueText("", c.second, true));
  } catch (const py::builtin_exception&) {
    return nullptr;
  }
  auto d = std::make_shared<DesignInput>(*last.design);
  for (std::size_t i = 0; i < changed.size(); ++i) d->texts.insert_or_assign(std::string(changed[i].first), std::move(texts[i]));
  return d;
}

// Keeps a dict's design as the last one, when its keys are texts and its values plain.
void KeepLastDict(const py::dict& design, std::shared_ptr<const DesignInput> read) {
  LastDict kept;
  for (const auto& [k, v] : design) {
    if (!PyUnicode_CheckExact(k.ptr()) || !IsPlainValue(v.ptr())) {
      LastDictDesign() = LastDict{};
      return;
    }
    kept.items.emplace_back(py::reinterpret_borrow<py::object>(k), py::reinterpret_borrow<py::object>(v));
  }
  kept.design = std::move(read);
  LastDictDesign() = std::move(kept);
}

// A design from a dict of box texts (over the windows' initial texts) or from a design file, shared
// with the caches of the last dict and of the design files (it is never changed).
std::shared_ptr<const DesignInput> SharedDesignOf(py::handle design) {
  if (py::isinstance<py::dict>(design)) {
    const auto dict = py::reinterpret_borrow<py::dict>(design);
    bool same = false;
    std::shared_ptr<const DesignInput> read = DesignFromLast(dict, same);
    if (!read) {
      if (std::optional<DesignInput> lines = DesignOfLines(dict)) read = std::make_shared<const DesignInput>(std::move(*lines));
    }
    if (read) {
      if (!same) KeepLastDict(dict, read);
      return read;
    }
    // Something is amiss: each line on its own, for the message naming the first bad one.
    DesignInput d;
    for (const auto& [k, v] : py::reinterpret_borrow<py::dict>(design)) {
      if (!py::isinstance<py::str>(k)) {
        throw py::value_error("design key " + py::repr(k).cast<std::string>() + " is not a box name");
      }
      const std::string key = Utf8Of("design key", k);
      if (key == "magnetGrade" || key == "brushGrade") {
        (key == "magnetGrade" ? d.magnetGrade : d.brushGrade) = ValueText("design[\"" + key + "\"]", v, false);
        continue;
      }
      if (!IsDesignBoxName(key) && key != "CmbCL" && key != "model" && !IsOptionName(key)) {
        throw py::value_error("design[\"" + key + "\"]: \"" + key + "\" is not a box of a design file");
      }
      // One line parsed by the design-file reader: the options are checked exactly as in a file.
      const bool numbers = IsDesignBoxName(key);  // the grade and the options are names
      const DesignParse one = ParseDesignText(key + "=" + ValueText("design[\"" + key + "\"]", v, numbers), "design");
      if (!one.design) {
        const std::string& error = one.error;
        const std::size_t at = error.find(": ");
        throw py::value_error("design[\"" + key + "\"]: " +
                              (at == std::string::npos ? error : error.substr(at + 2)));
      }
      if (IsDesignBoxName(key)) {
        d.texts[key] = one.design->texts.at(key);
      } else if (key == "CmbCL") {
        d.grade = one.design->grade;
      } else if (key == "model") {
        d.model = one.design->model;
      } else if (key == "magnetShape") {
        d.magnetShape = one.design->magnetShape;
      } else if (key == "magnetMaterial") {
        d.magnetMaterial = one.design->magnetMaterial;
      } else {
        d.slotShape = one.design->slotShape;
      }
    }
    return std::make_shared<const DesignInput>(std::move(d));
  }
  if (const std::optional<std::string> file = PathOf("design", design)) {
    const auto read = DesignFiles().Get(*file, [](const std::string& path) {
      py::gil_scoped_release release;
      DesignParse parse = ReadDesignFile(path);
      return std::make_pair(std::move(parse.design), std::move(parse.error));
    });
    if (!read.first) throw py::value_error(read.second);
    return read.first;
  }
  throw py::type_error("design: expected a dict of box texts or a design file's path, not " + TypeName(design));
}

DesignInput DesignOf(py::handle design) { return *SharedDesignOf(design); }

py::dict DesignDict(const DesignInput& d) {
  py::dict out;
  for (const auto& [name, text] : d.texts) {
    if (IsDesignBoxName(name)) out[py::str(name)] = text;
  }
  out["CmbCL"] = d.grade;
  out["magnetShape"] = std::string(NameOf(d.magnetShape));
  out["magnetMaterial"] = std::string(NameOf(d.magnetMaterial));
  out["slotShape"] = std::string(NameOf(d.slotShape));
  if (!d.magnetGrade.empty()) out["magnetGrade"] = d.magnetGrade;
  if (!d.brushGrade.empty()) out["brushGrade"] = d.brushGrade;
  out["model"] = std::string(ModelName(d.model));  // the design file's model line, "classic" when none
  return out;
}

py::object FieldValue(const MotorDesign& d, const FieldInfo& f) {
  if (const auto* real = std::get_if<float MotorDesign::*>(&f.member)) {
    return py::float_(static_cast<double>(d.**real));
  }
  if (const auto* integer = std::get_if<int16_t MotorDesign::*>(&f.member)) return py::int_(d.**integer);
  return py::str(FieldValueText(d, f));
}

// The names of RecordValues in their order, as str objects made once (a dict filled with them
// needs no new key nor hash per call): the fields of FieldTable(), and beside them where the dump
// puts them magnetVolume and mass (kMagnetVolume, kMass in the order).
constexpr std::ptrdiff_t kMagnetVolume = -1, kMass = -2;
struct ValueNames {
  std::vector<std::ptrdiff_t> order;  // FieldTable() index, or kMagnetVolume / kMass
  std::vector<PyObject*> keys;        // one per order entry
  PyObject* blank = nullptr;          // a dict of every key in order, each None: copied, then filled
  // FieldTable() rows of what magnetVolume (Dmo, Dmi) and mass (those and Gcu, Gt2, Gj2) are formed
  // of; a row past the table when there is no such field (never reached).
  std::array<std::size_t, 5> formedOf{};
};

const ValueNames& RecordValueNames() {
  // Made with the interpreter lock held, and never freed: the names live as long as the module.
  static const ValueNames* names = [] {
    const auto table = FieldTable();
    std::vector<std::pair<std::string_view, std::ptrdiff_t>> named;
    for (std::size_t i = 0; i < table.size(); ++i) named.emplace_back(table[i].name, static_cast<std::ptrdiff_t>(i));
    named.emplace_back("magnetVolume", kMagnetVolume);
    named.emplace_back("mass", kMass);
    std::stable_sort(named.begin(), named.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    auto* out = new ValueNames;
    constexpr std::array<std::string_view, 5> kFormedOf = {"Dmo", "Dmi", "Gcu", "Gt2", "Gj2"};
    for (std::size_t k = 0; k < kFormedOf.size(); ++k) {
      out->formedOf[k] = table.size();
      for (std::size_t i = 0; i < table.size(); ++i) {
        if (table[i].name == kFormedOf[k]) out->formedOf[k] = i;
      }
    }
    for (const auto& [name, index] : named) {
      out->order.push_back(index);
      PyObject* key = PyUnicode_FromStringAndSize(name.data(), static_cast<Py_ssize_t>(name.size()));
      if (key == nullptr) throw py::error_already_set();
      PyUnicode_InternInPlace(&key);
      out->keys.push_back(key);
    }
    out->blank = PyDict_New();
    if (out->blank == nullptr) throw py::error_already_set();
    for (PyObject* key : out->keys) {
      if (PyDict_SetItem(out->blank, key, Py_None) != 0) throw py::error_already_set();
    }
    return out;
  }();
  return *names;
}

// Every field of a record by name, and beside them where the dump puts them magnetVolume and mass;
// None for a field the run did not reach (and for those two until it reached what they are formed of).
py::dict RecordValues(const RunRecord& record) {
  const auto table = FieldTable();
  const ValueNames& names = RecordValueNames();
  const auto reached = [&](std::size_t row) { return row < record.reached.size() && record.reached[row]; };
  const bool geometry = reached(names.formedOf[0]) && reached(names.formedOf[1]);
  const bool weights = reached(names.formedOf[2]) && reached(names.formedOf[3]) && reached(names.formedOf[4]);
  // The copy of a dict of the same keys takes their table whole: setting a value then neither
  // hashes nor grows it.
  PyObject* copy = PyDict_Copy(names.blank);
  if (copy == nullptr) throw py::error_already_set();
  py::dict values = py::reinterpret_steal<py::dict>(copy);
  for (std::size_t k = 0; k < names.order.size(); ++k) {
    const std::ptrdiff_t i = names.order[k];
    py::object value;
    if (i == kMagnetVolume) {
      if (!geometry) continue;
      value = py::float_(MagnetVolume(record.values));
    } else if (i == kMass) {
      if (!geometry || !weights) continue;
      value = py::float_(ActiveMassOf(record.values).total());
    } else {
      const auto u = static_cast<std::size_t>(i);
      if (!reached(u)) continue;
      value = FieldValue(record.values, table[u]);
    }
    if (PyDict_SetItem(values.ptr(), names.keys[k], value.ptr()) != 0) throw py::error_already_set();
  }
  return values;
}

// One value of RecordValues by name, without the others; KeyError for a name it does not hold.
py::object RecordValue(const RunRecord& record, py::handle name) {
  const ValueNames& names = RecordValueNames();
  // The place of each name in the order, by the names made once (found by their hash, as in a dict).
  static PyObject* places = [&] {
    PyObject* out = PyDict_New();
    if (out == nullptr) throw py::error_already_set();
    for (std::size_t k = 0; k < names.keys.size(); ++k) {
      const py::int_ place(k);
      if (PyDict_SetItem(out, names.keys[k], place.ptr()) != 0) throw py::error_already_set();
    }
    return out;
  }();
  PyObject* place = PyDict_GetItemWithError(places, name.ptr());
  if (place == nullptr) {
    if (PyErr_Occurred() != nullptr) throw py::error_already_set();
    throw py::key_error(py::repr(name).cast<std::string>());
  }
  const std::ptrdiff_t i = names.order[PyLong_AsSize_t(place)];
  const auto reached = [&](std::size_t row) { return row < record.reached.size() && record.reached[row]; };
  const bool geometry = reached(names.formedOf[0]) && reached(names.formedOf[1]);
  const bool weights = reached(names.formedOf[2]) && reached(names.formedOf[3]) && reached(names.formedOf[4]);
  if (i == kMagnetVolume) return geometry ? py::object(py::float_(MagnetVolume(record.values))) : py::none();
  if (i == kMass) return geometry && weights ? py::object(py::float_(ActiveMassOf(record.values).total())) : py::none();
  const auto u = static_cast<std::size_t>(i);
  return reached(u) ? FieldValue(record.values, FieldTable()[u]) : py::none();
}

const char* OutcomeName(TorqueOutcome outcome) {
  switch (outcome) {
    case TorqueOutcome::Shown: return "shown";
    case TorqueOutcome::NoSpeed: return "no speed";
    case TorqueOutcome::OutOfRange: return "out of range";
    case TorqueOutcome::Unstorable: return "unstorable";
  }
  return "";
}

py::list ChecksOf(const std::vector<RuleResult>& rules) {
  // The design rules as --check prints them; the value None where the rule is n/a, red None for a
  // rule that is never red.
  py::list checks;
  for (const RuleResult& r : rules) {
    const bool formed = r.level != RuleLevel::NotAvailable;
    checks.append(py::make_tuple(std::string(r.id), std::string(LevelName(r.level)),
                                 formed ? py::object(py::float_(r.value)) : py::object(py::none()),
                                 std::string(r.unit), r.yellow,
                                 r.hasRed ? py::object(py::float_(r.red)) : py::object(py::none()),
                                 std::string(r.text)));
  }
  return checks;
}

py::list ReportsOf(const std::vector<InputReport>& reports) {
  py::list out;
  for (const InputReport& r : reports) {
    py::dict report;
    report["kind"] = r.kind == InputReport::Kind::Warning ? "Warning" : "Plain";
    report["tab"] = r.tabIndex ? py::object(py::int_(*r.tabIndex)) : py::object(py::none());
    report["focus"] = r.focusField.empty() ? py::object(py::none()) : py::object(py::str(r.focusField));
    report["text"] = r.text;
    report["stops"] = r.stops;
    out.append(report);
  }
  return out;
}

py::list PointsOf(const RunResult& out) {
  py::list points;
  for (const ChosenPoint& p : out.points) {
    py::dict point;
    point["torque"] = p.torque;
    point["outcome"] = OutcomeName(p.outcome);
    point["note"] = TorqueNotice(p);
    point["values"] = RecordValues(p.record);
    points.append(point);
  }
  return points;
}

// The chart's points under the headers of --chart --csv, the efficiency in percent as there: one
// numpy array each, filled here, or lists when numpy cannot be imported.
py::dict ChartOf(const std::vector<DesignEngine::ChartPoint>& points) {
  struct Column {
    const char* header;
    float DesignEngine::ChartPoint::*member;
    double scale;  // to the header's unit
  };
  static constexpr Column kColumns[] = {
      {"T2 [g·cm]", &DesignEngine::ChartPoint::T2, 1.0}, {"eta [%]", &DesignEngine::ChartPoint::eta, 100.0},
      {"P2 [W]", &DesignEngine::ChartPoint::P2, 1.0},    {"AJ [A/cm·A/mm²]", &DesignEngine::ChartPoint::AJ, 1.0},
      {"n [r/min]", &DesignEngine::ChartPoint::n, 1.0},  {"I [A]", &DesignEngine::ChartPoint::I, 1.0}};
  bool numpy = true;
  try {
    py::module_::import("numpy");
  } catch (py::error_already_set&) {
    numpy = false;
  }
  py::dict chart;
  for (const Column& c : kColumns) {
    const auto value = [&](const DesignEngine::ChartPoint& p) { return static_cast<double>(p.*c.member) * c.scale; };
    if (numpy) {
      py::array_t<double> column(static_cast<py::ssize_t>(points.size()));
      double* out = column.mutable_data();
      for (const DesignEngine::ChartPoint& p : points) *out++ = value(p);
      chart[c.header] = std::move(column);
    } else {
      py::list column;
      for (const DesignEngine::ChartPoint& p : points) column.append(value(p));
      chart[c.header] = std::move(column);
    }
  }
  return chart;
}

// One run held for a Python result. The result's parts are made when first asked for: the records,
// reports and rules from the run itself, the sheet and summary from the same run composing them, the
// chart from the same run sweeping it (each run once, on first use; the texts and the sweep cost
// more than the run's records, and most callers want only some of them).
class HeldRun {
 public:
  HeldRun(std::shared_ptr<const DesignInput> input, RunOptions options)
      : input_(std::move(input)), options_(std::move(options)) {
    py::gil_scoped_release release;
    run_ = RunDesign(*input_, options_);
  }
  const RunResult& run() const { return run_; }
  // Seconds per RunDesign of this run's design and options (as made for this run), over count
  // runs in a row on this thread: what the run costs in C++ alone, for bench/python_run.py.
  double SecondsPerRun(std::size_t count) const {
    py::gil_scoped_release release;
    const auto start = std::chrono::steady_clock::now();
    for (std::size_t i = 0; i < count; ++i) {
      const RunResult again = RunDesign(*input_, options_);
      if (again.outcome != run_.outcome) throw std::runtime_error("the same run ended otherwise");
    }
    const std::chrono::duration<double> spent = std::chrono::steady_clock::now() - start;
    return count == 0 ? 0.0 : spent.count() / static_cast<double>(count);
  }
  const RunResult& Texts() {
    return Again(texts_, [](RunOptions& o) { o.texts.sheet = o.texts.summary = true; });
  }
  const RunResult& Chart() {
    return Again(chart_, [](RunOptions& o) { o.chart = true; });
  }

 private:
  // The run again with more asked of it; a stopped run has no texts or chart to add. Another thread
  // asking meanwhile waits for the first one's run (the lock is taken without the interpreter lock).
  template <class Ask>
  const RunResult& Again(std::optional<RunResult>& slot, Ask ask) {
    if (!run_.completed()) return run_;
    py::gil_scoped_release release;
    const std::lock_guard<std::mutex> lock(mutex_);
    if (!slot) {
      RunOptions options = options_;
      ask(options);
      slot = RunDesign(*input_, options);
    }
    return *slot;
  }

  std::shared_ptr<const DesignInput> input_;  // shared with the caches of designs read: never changed
  RunOptions options_;
  RunResult run_;
  std::optional<RunResult> texts_, chart_;
  std::mutex mutex_;
};

// The chosen torques: a sequence of texts or numbers. A text or bytes alone is refused: "650" is
// one torque to a reader, but would be the torques 6, 5 and 0 to a loop over it.
std::vector<std::string> TorquesOf(py::handle torques) {
  if (PyTuple_Check(torques.ptr()) && PyTuple_GET_SIZE(torques.ptr()) == 0) return {};  // none, the usual case
  if (py::isinstance<py::str>(torques) || IsByteString(torques)) {
    throw py::value_error("torques: expected a sequence of torques, not a " + TypeName(torques) +
                          " (write [" + py::repr(torques).cast<std::string>() + "] for one torque)");
  }
  py::iterator it;
  try {
    it = py::iter(torques);
  } catch (py::error_already_set&) {
    throw py::value_error("torques: expected a sequence of torques, not " + TypeName(torques));
  }
  std::vector<std::string> texts;
  for (py::handle torque : it) texts.push_back(ValueText("torques[" + std::to_string(texts.size()) + "]", torque));
  return texts;
}

// The design rules' limits: None (the defaults), a limits file as --rules reads it, or a dict of
// the settings by their keys ("tooth.b/yellow", "magnet/ferrite_hcj" …) over the defaults.
RuleSettings RulesOf(py::handle rules) {
  static const RuleSettings kDefaults = DefaultRuleSettings();  // the built-in limits, made once
  if (rules.is_none()) return kDefaults;
  RuleSettings settings = kDefaults;
  if (const std::optional<std::string> path = PathOf("rules", rules)) {
    RulesParse parse;
    {
      py::gil_scoped_release release;
      parse = ReadRulesFile(*path);
    }
    if (!parse.settings) throw py::value_error("rules: " + parse.error);
    return *parse.settings;
  }
  if (!py::isinstance<py::dict>(rules)) {
    throw py::value_error("rules: expected a limits file's path or a dict of limits, not " + TypeName(rules));
  }
  auto slots = RuleSettingSlots(settings);
  for (const auto& [k, v] : py::reinterpret_borrow<py::dict>(rules)) {
    if (!py::isinstance<py::str>(k)) throw py::value_error("rules key " + py::repr(k).cast<std::string>() + " is not a limit's name");
    const std::string key = Utf8Of("rules key", k);
    const auto slot = std::find_if(slots.begin(), slots.end(), [&](const auto& s) { return s.first == key; });
    if (slot == slots.end()) {
      throw py::value_error("rules[\"" + key + "\"]: not a limit's name (names are as \"tooth.b/yellow\", \"tooth.b/red\")");
    }
    *slot->second = NumberOf("rules[\"" + key + "\"]", v);
  }
  return settings;
}

// Calibration factors: None (the design's own cal.* lines), a factors file as --factors reads it,
// or a dict of phi, ct, r, ujb, p0 (the others at their defaults).
std::optional<CalibrationFactors> FactorsOf(py::handle factors) {
  if (factors.is_none()) return std::nullopt;
  if (const std::optional<std::string> path = PathOf("factors", factors)) {
    FactorsParse parse;
    {
      py::gil_scoped_release release;
      parse = ReadFactorsFile(*path);
    }
    if (!parse.factors) throw py::value_error("factors: " + parse.error);
    return parse.factors;
  }
  if (!py::isinstance<py::dict>(factors)) {
    throw py::value_error("factors: expected a factors file's path or a dict of factors, not " + TypeName(factors));
  }
  CalibrationFactors f;
  for (const auto& [k, v] : py::reinterpret_borrow<py::dict>(factors)) {
    if (!py::isinstance<py::str>(k)) throw py::value_error("factors key " + py::repr(k).cast<std::string>() + " is not a factor's name");
    const std::string key = Utf8Of("factors key", k);
    const std::string where = "factors[\"" + key + "\"]";
    std::string error;
    if (!SetFactorText(f, key, ShortestDecimal(NumberOf(where, v)), &error)) throw py::value_error(where + ": " + error);
  }
  return f;
}

std::string DateOf(py::handle date) {
  if (!py::isinstance<py::str>(date)) throw py::value_error("date: expected a text MM-DD-YYYY, not " + TypeName(date));
  return Utf8Of("date", date);
}

// The options of a run or of a sweep's runs (BatchOptions, or RunOptions made directly for one run).
template <class Options = BatchOptions>
Options OptionsOf(py::handle torques, bool recalc, py::handle date, py::handle rules) {
  Options options;
  options.date = DateOf(date);
  options.recalc = recalc;
  options.torques = TorquesOf(torques);
  options.rules = RulesOf(rules);
  return options;
}

// The model= argument: None keeps the design's own model line; else "classic" or "consistent".
std::optional<CalcModel> ModelOf(py::handle model) {
  if (model.is_none()) return std::nullopt;
  if (!py::isinstance<py::str>(model)) {
    throw py::value_error("model: expected \"classic\" or \"consistent\", not " + TypeName(model));
  }
  const std::string name = Utf8Of("model", model);
  const std::optional<CalcModel> m = ModelOfName(name);
  if (!m) throw py::value_error("model: \"" + name + "\" is not \"classic\" or \"consistent\"");
  return m;
}

// An axis from "FROM:TO:STEP" (read as --sweep reads it) or from the texts of its values; the
// model axis from "classic,consistent" or a sequence of the model names.
SweepAxis AxisOf(const std::string& name, py::handle values) {
  const std::string where = "grid[\"" + name + "\"]";
  if (name == kModelAxis && !py::isinstance<py::str>(values) && !IsByteString(values)) {
    std::string list;
    py::iterator it;
    try {
      it = py::iter(values);
    } catch (py::error_already_set&) {
      throw py::value_error(where + ": expected \"classic,consistent\" or a sequence of model names");
    }
    for (py::handle v : it) list += (list.empty() ? "" : ",") + ValueText(where, v, false);
    return AxisOf(name, py::str(list));
  }
  if (!IsDesignBoxName(name) && name != kModelAxis) throw py::value_error(where + ": \"" + name + "\" is not a box of a design file");
  if (py::isinstance<py::str>(values)) {
    const SweepAxisParse parse = ParseSweepAxis(name + "=" + Utf8Of(where, values));
    if (!parse.axis) throw py::value_error(where + ": " + parse.error);
    return *parse.axis;
  }
  if (IsByteString(values)) {
    throw py::value_error(where + ": expected a \"FROM:TO:STEP\" text or a sequence of values, not " + TypeName(values));
  }
  SweepAxis axis;
  axis.name = name;
  py::iterator it;
  try {
    it = py::iter(values);
  } catch (py::error_already_set&) {
    throw py::value_error(where + ": expected a \"FROM:TO:STEP\" text or a sequence of values");
  }
  for (py::handle v : it) axis.texts.push_back(ValueText(where, v));
  if (axis.texts.empty()) throw py::value_error(where + ": no values");
  return axis;
}

std::vector<SweepAxis> AxesOf(const py::dict& grid) {
  std::vector<SweepAxis> axes;
  for (const auto& [k, v] : grid) {
    if (!py::isinstance<py::str>(k)) {
      throw py::value_error("grid key " + py::repr(k).cast<std::string>() + " is not a box name");
    }
    axes.push_back(AxisOf(Utf8Of("grid key", k), v));
  }
  if (axes.empty()) throw py::value_error("grid: no box to sweep");
  if (SweepGrid(axes).size() == 0) {
    throw py::value_error("grid: more than " + std::to_string(kMaxSweepVariants) + " variants");
  }
  return axes;
}

// The design with the factors and the model given to a sweep in place of its cal.* and model lines.
DesignInput SweptDesign(py::handle design, py::handle factors, py::handle model) {
  DesignInput input = DesignOf(design);
  if (const std::optional<CalibrationFactors> f = FactorsOf(factors)) input.calibration = *f;
  if (const std::optional<CalcModel> m = ModelOf(model)) input.model = *m;
  return input;
}

py::dict CalibrationToPython(const CalibrationRun& run, const Measurements& m, const std::string& notice) {
  py::dict out;
  out["fitted"] = run.exitCode == 0;
  out["notice"] = notice;
  out["reports"] = run.reports;  // the design run's report lines, as --calibrate prints them
  out["refusal"] = run.exitCode == 3 ? run.result.refusal : std::string();
  const CalibrationResult& r = run.result;
  if (run.exitCode != 0 || !r.factors) {
    out["factors"] = py::none();
    out["residuals"] = py::list();
    out["text"] = "";
    out["csv"] = "";
    return out;
  }
  py::dict factors, standardErrors;
  for (std::size_t i : r.fitted) {
    factors[py::str(std::string(kFactorNames[i]))] = FactorByIndex(*r.factors, i);
    standardErrors[py::str(std::string(kFactorNames[i]))] = r.standardError[i];
  }
  out["factors"] = factors;
  out["standard_errors"] = standardErrors;
  py::list residuals;
  for (const PointResidual& p : r.residuals) {
    const char* kind = p.kind == PointKind::NoLoad ? "no-load" : p.kind == PointKind::Stall ? "stall" : "load";
    residuals.append(py::make_tuple(kind, p.measured.T, p.measured.n, p.measured.I, p.modelFirst, p.modelI,
                                    p.errorFirst, p.errorI, p.measured.U));
  }
  out["residuals"] = residuals;
  out["rms"] = r.rmsPercent;
  out["warning"] = PoorFitWarning(r);
  out["iterations"] = r.iterations;
  py::list atBound;
  for (std::size_t i = 0; i < kFactorNames.size(); ++i) {
    if (r.atBound[i]) atBound.append(std::string(kFactorNames[i]));
  }
  out["at_bound"] = atBound;
  out["text"] = CalibrationText(r, m);
  out["csv"] = CalibrationCsv(r);
  return out;
}

// The design search, as tessavar-calc DESIGN --optimize PROBLEM runs it. problem is the problem
// file's text (problemName names it in messages); design_text the design file's lines the printed
// design keeps (None: the design written out whole).
py::dict Optimize_(py::handle design, const std::string& problem, const std::string& problemName,
                   py::object designText, unsigned threads, const std::string& date) {
  const DesignInput input = DesignOf(design);
  const ProblemParse parsed = ParseProblemText(problem, problemName);
  if (!parsed.problem) throw py::value_error(parsed.error);
  // Grades are searched only against a materials library; a design here carries none.
  if (const std::string unknown = UnknownGrade(input, *parsed.problem); !unknown.empty()) {
    throw py::value_error(problemName + ": " + unknown);
  }
  std::string lines;
  if (designText.is_none()) {
    const DesignTextResult text = DesignFileText(input);
    if (!text.error.empty()) throw py::value_error(text.error);
    lines = text.text;
  } else {
    lines = designText.cast<std::string>();
  }
  OptimizeSettings settings;
  settings.date = date;
  settings.threads = std::max(1u, threads);
  OptimizeResult result;
  std::string text;
  {
    py::gil_scoped_release release;
    result = Optimize(input, *parsed.problem, settings);
    text = OptimizeReport(*parsed.problem, result, lines);
  }
  const OptimizeProblem& p = *parsed.problem;
  py::dict out;
  out["text"] = text;
  out["feasible"] = result.best.has_value();
  out["objective_name"] = std::string(ObjectiveName(p.objective));
  py::list boxes;
  for (const VaryBox& box : p.vary) boxes.append(box.name);
  out["boxes"] = boxes;
  out["constraints"] = result.constraints;
  py::list rows;
  for (const Evaluation& e : result.history) {
    py::dict row;
    row["phase"] = e.phase;
    row["texts"] = e.texts;
    row["completed"] = e.completed;
    row["objective"] = e.completed ? py::object(py::float_(e.objective)) : py::none();
    row["feasible"] = e.feasible;
    row["violation"] = e.violation;
    py::list values;
    for (double v : e.values) values.append(std::isnan(v) ? py::object(py::none()) : py::object(py::float_(v)));
    row["values"] = values;
    rows.append(row);
  }
  out["evaluations"] = rows;
  out["chosen"] = result.history.empty() ? py::object(py::none())
                                         : py::object(py::int_(result.best ? *result.best : result.leastBroken));
  out["design"] = result.history.empty() ? DesignDict(input)
                                         : DesignDict(DesignWith(input, p, result.Chosen().texts));
  return out;
}

// The design with the library at path ("" none: the classic curves) and the grades it names
// applied, and the grades' rule settings applied to rules; a bad library or an unknown grade raises
// ValueError. shipped: the library is the package's own, read once. The last design so made is
// kept with what it was made of: a loop of runs on one design and library makes it once.
std::shared_ptr<const DesignInput> WithMaterials(std::shared_ptr<const DesignInput> design, const std::string& path,
                                                 RuleSettings& rules, bool shipped) {
  std::shared_ptr<const MaterialLibrary> library;
  if (!path.empty()) {
    auto read = MaterialsFiles().Get(path, [](const std::string& file) {
      py::gil_scoped_release release;
      MaterialsParse parse = ReadMaterialsFile(file);
      return std::make_pair(std::move(parse.library), std::move(parse.error));
    }, shipped);
    if (!read.first) throw py::value_error(read.second);
    library = std::move(read.first);
  }
  struct Made {
    std::shared_ptr<const DesignInput> from;  // kept, so that no other design takes its address
    std::shared_ptr<const MaterialLibrary> library;
    std::shared_ptr<const DesignInput> made;
  };
  static auto* last = new Made;  // guarded by the interpreter lock; never destroyed (runs may go on at exit)
  if (!library && design->magnetGrade.empty() && design->brushGrade.empty()) return design;  // nothing to apply
  if (last->from != design || last->library != library) {
    DesignInput made = *design;
    if (library) made.materials = library;
    RuleSettings scratch = rules;  // the grades' rule settings are applied to rules below, at every call
    if (const std::string error = ApplyGrades(made, scratch); !error.empty()) throw py::value_error(error);
    *last = Made{std::move(design), std::move(library), std::make_shared<const DesignInput>(std::move(made))};
  }
  ApplyGradeRules(*last->made, rules);
  return last->made;
}

}  // namespace
}  // namespace tessavar

PYBIND11_MODULE(_core, m) {
  using namespace tessavar;
  m.doc() = "The Tessavar engine and the batch library's sweeps (use the tessavar package instead).";

  m.def("read_design", [](py::handle design) { return DesignDict(DesignOf(design)); }, py::arg("design"),
        "The design's box texts and options as a dict (a design file, or a dict checked and completed).");

  py::class_<HeldRun>(m, "Run", "One design run; its parts are made when first asked for.")
      .def_property_readonly("completed", [](const HeldRun& r) { return r.run().completed(); })
      .def("reports", [](const HeldRun& r) { return ReportsOf(r.run().reports); })
      .def("values", [](const HeldRun& r) { return RecordValues(r.run().rated); })
      .def("value", [](const HeldRun& r, py::handle name) { return RecordValue(r.run().rated, name); }, py::arg("name"),
           "One of values() by name (KeyError for no such name), without making the others.")
      .def("points", [](const HeldRun& r) { return PointsOf(r.run()); })
      .def("notes",
           [](const HeldRun& r) {
             std::vector<std::string> notes;
             for (const ChosenPoint& p : r.run().points) {
               if (std::string note = TorqueNotice(p); !note.empty()) notes.push_back(std::move(note));
             }
             return notes;
           })
      .def("checks", [](const HeldRun& r) { return ChecksOf(r.run().rules); })
      .def("sheet", [](HeldRun& r) { return r.Texts().sheet; })
      .def("summary", [](HeldRun& r) { return r.Texts().summary; })
      .def("chart", [](HeldRun& r) { return ChartOf(r.Chart().chart); })
      .def("seconds_per_run", &HeldRun::SecondsPerRun, py::arg("count"),
           "Seconds per run of the same design with the same options in C++ alone, over count runs.");

  m.def("run",
        [](py::handle design, py::handle torques, bool recalc, py::handle date, py::handle rules, py::handle factors,
           py::handle model, const std::string& materials, bool shipped) {
          std::shared_ptr<const DesignInput> input = SharedDesignOf(design);
          RunOptions options = OptionsOf<RunOptions>(torques, recalc, date, rules);
          input = WithMaterials(std::move(input), materials, options.rules, shipped);
          options.factors = FactorsOf(factors);
          options.model = ModelOf(model);
          return std::make_unique<HeldRun>(std::move(input), std::move(options));
        },
        py::arg("design"), py::arg("torques"), py::arg("recalc"), py::arg("date"), py::arg("rules"),
        py::arg("factors"), py::arg("model") = py::none(), py::arg("materials") = "",
        py::arg("shipped") = false,
        "One run (Run): completed, and on call reports, values (the rated point), points (the chosen "
        "torques), notes, checks, sheet, summary, chart. materials: a library file (\"\" none); "
        "shipped: it is the package's own, read once.");

  m.def("axes",
        [](const py::dict& grid) {
          std::vector<std::pair<std::string, std::vector<std::string>>> out;
          for (SweepAxis& axis : AxesOf(grid)) out.emplace_back(std::move(axis.name), std::move(axis.texts));
          return out;
        },
        py::arg("grid"), "The grid's axes as (box name, texts) pairs, as the sweep types them.");

  m.def("sweep_csv",
        [](py::handle design, const py::dict& grid, unsigned threads, py::handle date, bool recalc, py::handle rules,
           py::handle factors, py::handle model) {
          const DesignInput input = SweptDesign(design, factors, model);
          SweepPlan plan;
          plan.axes = AxesOf(grid);
          plan.options = OptionsOf(py::tuple(), recalc, date, rules);
          plan.threads = std::max(1u, threads);
          std::string csv;
          {
            py::gil_scoped_release release;
            csv = SweepCsv(input, plan);
          }
          return py::bytes(csv);
        },
        py::arg("design"), py::arg("grid"), py::arg("threads"), py::arg("date"), py::arg("recalc"),
        py::arg("rules") = py::none(), py::arg("factors") = py::none(), py::arg("model") = py::none(),
        "The whole sweep's CSV (UTF-8 bytes), as tessavar-calc --sweep … --csv writes it.");

  m.def("sweep_records",
        [](py::handle design, const py::dict& grid, const std::vector<std::pair<std::size_t, std::size_t>>& blocks,
           py::handle date, bool recalc, py::handle rules, py::handle factors, py::handle model) {
          const DesignInput input = SweptDesign(design, factors, model);
          const SweepGrid sweepGrid(AxesOf(grid));
          const BatchOptions options = OptionsOf(py::tuple(), recalc, date, rules);
          for (const auto& [start, stop] : blocks) {
            if (start > stop || stop > sweepGrid.size()) throw py::value_error("variants out of the grid");
          }
          std::vector<std::string> records(blocks.size());
          {
            py::gil_scoped_release release;
            for (std::size_t b = 0; b < blocks.size(); ++b) {
              for (std::size_t v = blocks[b].first; v < blocks[b].second; ++v) {
                records[b] += SweepRecord(input, options, sweepGrid, v);
              }
            }
          }
          py::list out;
          for (const std::string& r : records) out.append(py::bytes(r));
          return out;
        },
        py::arg("design"), py::arg("grid"), py::arg("blocks"), py::arg("date"), py::arg("recalc"),
        py::arg("rules") = py::none(), py::arg("factors") = py::none(), py::arg("model") = py::none(),
        "The CSV records of each block (start, stop) of variants start … stop-1 (UTF-8 bytes, one per "
        "block), on this thread: the design and grid are read once for all of them.");

  m.def("sweep_header",
        [](const py::dict& grid) { return py::bytes(SweepHeader(AxesOf(grid))); }, py::arg("grid"),
        "The sweep CSV's header record (UTF-8 bytes).");

  m.def("grid_size", [](const py::dict& grid) { return SweepGrid(AxesOf(grid)).size(); }, py::arg("grid"),
        "The number of variants of the grid.");

  m.def("calibrate",
        [](py::handle design, py::handle bench, bool recalc, py::handle date, py::handle model) {
          DesignInput input = DesignOf(design);
          if (const std::optional<CalcModel> m = ModelOf(model)) input.model = *m;
          const std::optional<std::string> path = PathOf("bench", bench);
          if (!path) throw py::value_error("bench: expected a measurement CSV file's path, not " + TypeName(bench));
          const BatchOptions options = OptionsOf(py::tuple(), recalc, date, py::none());
          MeasurementsParse measured;
          CalibrationRun run;
          {
            py::gil_scoped_release release;
            measured = ReadMeasurementsFile(*path);
            if (measured.measurements) run = RunCalibration(input, options, *measured.measurements);
          }
          if (!measured.measurements) throw py::value_error("bench: " + measured.error);
          return CalibrationToPython(run, *measured.measurements, measured.notice);
        },
        py::arg("design"), py::arg("bench"), py::arg("recalc"), py::arg("date"), py::arg("model") = py::none(),
        "The calibration of a design on bench measurements, as tessavar-calc --calibrate runs it.");

  m.def("optimize", &Optimize_, py::arg("design"), py::arg("problem"), py::arg("problem_name"),
        py::arg("design_text"), py::arg("threads"), py::arg("date"),
        "The design search of tessavar-calc --optimize: a dict with the command's text, the chosen "
        "evaluation and every evaluation.");

  m.def("list_materials",
        [](const std::string& path) {
          const MaterialsParse parsed = ReadMaterialsFile(path);
          if (!parsed.library) throw py::value_error(parsed.error);
          return MaterialListing(*parsed.library);
        },
        py::arg("path"), "The library's materials as tessavar-calc --list-materials prints them.");

  m.attr("MAX_VARIANTS") = kMaxSweepVariants;
  m.attr("MAX_PROBLEM_BYTES") = kMaxProblemFileBytes;
}
