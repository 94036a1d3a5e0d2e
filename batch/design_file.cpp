/*
 * Turns a design file into a DesignInput. ReadDesignFile checks the path, reads at most
 * kMaxFileBytes and hands the bytes to ParseDesignText. ParseDesignText refuses text that is not
 * UTF-8, then walks Name=value lines. By its name, each line goes to the box texts, a grade, a
 * calibration factor, the model or one of three option enums. The first bad line ends the parse
 * with "file:line: message" and no design.
 */
#include "batch/design_file.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "common/atomic_file.h"
#include "common/utf8.h"
#include "engine/box_names.h"
#include "engine/memory_ports.h"

namespace tessavar {

namespace {


// Largest design file we read: far beyond any real one, small enough to hold in memory.
constexpr std::uintmax_t kMaxFileBytes = 16u << 20;

// The text shown for a name in a message: control bytes escaped, so junk stays readable.
std::string Shown(std::string_view s) {
  // A tab (0x09) shows as "\x09"; bytes from 0x80 up pass unchanged, so UTF-8 Chinese in a name
  // stays readable.
  std::string out;
  for (unsigned char c : s) {
    if (c < 0x20 || c == 0x7F) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\x%02X", c);
      out += buf;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

// A grade name without the blanks around it (an editor may leave some at the line's end).
std::string Trimmed(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return std::string(s);
}

// An empty line counts as blank, so the caller reads line.front() only on a line with at least one
// other byte.
bool IsBlank(std::string_view line) {
  for (char c : line) {
    if (c != ' ' && c != '\t' && c != '\r' && c != '\v' && c != '\f') return false;
  }
  return true;
}

// The match is exact and case-sensitive against NameOf; "none" is taken for E::None as well as
// None's own name.
template <class E, std::size_t N>
std::optional<E> OptionByName(std::string_view value, const std::array<E, N>& values) {
  for (E v : values) {
    if (value == NameOf(v) || (v == E::None && value == "none")) return v;
  }
  return std::nullopt;
}

// ("Arc", "Ring") gives "Arc, Ring or none".
std::string Choices(std::string_view a, std::string_view b, std::string_view c = {}) {
  std::string s(a);
  s += ", ";
  s += b;
  if (!c.empty()) {
    s += ", ";
    s += c;
  }
  return s + " or none";
}

// Applies an option line; returns the message when the value is not one of the listed ones.
std::string ApplyOption(DesignInput& d, std::string_view name, std::string_view value) {
  std::string choices;
  if (name == "magnetShape") {
    if (auto v = OptionByName(value, std::array{MagnetShape::Arc, MagnetShape::Ring, MagnetShape::None})) {
      d.magnetShape = *v;
      return {};
    }
    choices = Choices("Arc", "Ring");
  } else if (name == "magnetMaterial") {
    if (auto v = OptionByName(value, std::array{MagnetMaterial::Ferrite, MagnetMaterial::AlNiCo,
                                                MagnetMaterial::RareEarthCobalt, MagnetMaterial::None})) {
      d.magnetMaterial = *v;
      return {};
    }
    choices = Choices("Ferrite", "AlNiCo", "RareEarthCobalt");
  } else {
    // Any name other than magnetShape or magnetMaterial lands here as slotShape; the caller passes
    // only the three option names.
    if (auto v = OptionByName(value, std::array{SlotShape::Pear, SlotShape::FlatBottom,
                                                SlotShape::Circular, SlotShape::None})) {
      d.slotShape = *v;
      return {};
    }
    choices = Choices("Pear", "FlatBottom", "Circular");
  }
  return std::string(name) + " must be " + choices + ", not \"" + Shown(value) + "\"";
}

}  // namespace

// Every box starts from its initial text, so a file need hold only the boxes it sets.
DesignInput::DesignInput() : texts(InitialBoxTexts()) {}

// Only the calibration factors are carried over.
void KeepWhatTheWindowsDoNotShow(const DesignInput& from, DesignInput& to) {
  to.calibration = from.calibration;
}

bool IsDesignBoxName(std::string_view name) {
  return std::find(kInputBoxNames.begin(), kInputBoxNames.end(), name) != kInputBoxNames.end() ||
         std::find(kPerformanceBoxNames.begin(), kPerformanceBoxNames.end(), name) != kPerformanceBoxNames.end();
}

DesignParse ParseDesignText(std::string_view text, std::string_view fileName) {
  DesignInput d;
  // A byte-order mark some editors put first is not part of the first name.
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  // A file saved in a legacy code page (GBK, as many Chinese editors do) would lose its Chinese
  // texts to "?" on the sheet without a word: it is refused, naming the first line with a bad byte.
  if (const std::optional<std::size_t> bad = FirstInvalidUtf8(text)) {
    const std::size_t line = 1 + static_cast<std::size_t>(std::count(text.begin(), text.begin() + *bad, '\n'));
    return DesignParse{std::nullopt, std::string(fileName) + ":" + std::to_string(line) +
                                         ": not UTF-8 text (save it as UTF-8, e.g. iconv -f GBK -t UTF-8)"};
  }
  std::size_t lineNo = 0;
  while (!text.empty()) {
    ++lineNo;
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    // This test runs before the CR is removed; IsBlank accepts CR, so a "\r"-only line is skipped.
    // '#' marks a comment only in the first column.
    if (IsBlank(line) || line.front() == '#') continue;

    // Removing the CR means CR LF files give values without a trailing CR.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    const auto fail = [&](const std::string& message) {
      return DesignParse{std::nullopt, std::string(fileName) + ":" + std::to_string(lineNo) + ": " + message};
    };
    // Only the first '=' splits the line, so a value may hold '='. The name is not trimmed, so a
    // leading space makes it an unknown name.
    const std::size_t eq = line.find('=');
    if (eq == std::string_view::npos) return fail("no '=' in this line (expected Name=value)");
    const std::string_view name = line.substr(0, eq);
    const std::string_view value = line.substr(eq + 1);

    if (IsDesignBoxName(name)) {
      // A box given twice keeps the later line's text.
      d.texts.insert_or_assign(std::string(name), std::string(value));
    } else if (name == "CmbCL") {
      // The grade is kept as written, unlike the magnet and brush grades, which are trimmed.
      d.grade = std::string(value);
    } else if (name == "magnetGrade" || name == "brushGrade") {
      (name == "magnetGrade" ? d.magnetGrade : d.brushGrade) = Trimmed(value);
    } else if (name.substr(0, 4) == "cal.") {
      std::string message;
      if (!SetFactorText(d.calibration, name.substr(4), value, &message)) return fail(message);
      // This is the factor's index in kFactorNames, taken once SetFactorText has accepted the
      // line; its origin slot records where the factor was first set.
      const auto factor = static_cast<std::size_t>(
          std::find(kFactorNames.begin(), kFactorNames.end(), name.substr(4)) - kFactorNames.begin());
      std::string& origin = d.calibrationOrigin[factor];
      if (!origin.empty()) return fail(std::string(name) + " is given twice (first on " + origin + ")");
      origin = std::string(fileName) + ":" + std::to_string(lineNo);
    } else if (name == "model") {
      const std::optional<CalcModel> model = ModelOfName(value);
      if (!model) return fail("model must be classic or consistent, not \"" + Shown(value) + "\"");
      d.model = *model;
    } else if (name == "magnetShape" || name == "magnetMaterial" || name == "slotShape") {
      if (auto message = ApplyOption(d, name, value); !message.empty()) return fail(message);
    } else {
      return fail("unknown name \"" + Shown(name) + "\"");
    }
  }
  return DesignParse{std::move(d), {}};
}

DesignParse ReadDesignFile(const std::string& path) {
  const auto fail = [&](const std::string& message) { return DesignParse{std::nullopt, path + ": " + message}; };
  std::error_code ec;
  // A status error and a missing path both read as "no such file"; a folder is named before any
  // read is tried.
  const auto status = std::filesystem::status(path, ec);
  if (ec || !std::filesystem::exists(status)) return fail("no such file");
  if (std::filesystem::is_directory(status)) return fail("is a folder, not a design file");
  // The read reports its own failures, a folder among them, and the switch gives each its message.
  const FileRead file = ReadFileWithLimit(path, kMaxFileBytes);
  switch (file.failure) {
    case FileReadFailure::None: break;
    case FileReadFailure::CannotOpen: return fail(std::string("cannot open: ") + std::strerror(file.error));
    case FileReadFailure::Folder: return fail("is a folder, not a design file");
    case FileReadFailure::TooLarge: return fail("too large for a design file");
    case FileReadFailure::CannotRead: return fail("cannot read");
  }
  const std::string& text = *file.bytes;
  // The path serves as the file name, so every parse message begins with it.
  return ParseDesignText(text, path);
}

}  // namespace tessavar
