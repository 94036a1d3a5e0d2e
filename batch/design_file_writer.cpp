#include "batch/design_file_writer.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string_view>

#include "engine/box_names.h"

namespace tessavar {

namespace {

// Why a text cannot stand as a value; empty when the reader gives it back unchanged.
std::string_view Unwritable(std::string_view text) {
  if (text.find('\n') != std::string_view::npos) return "holds a line end";
  if (!text.empty() && text.back() == '\r') return "ends in a carriage return";
  return {};
}

}  // namespace

DesignTextResult DesignFileText(const DesignInput& design) {
  std::string out = "# Tessavar design file (UTF-8, one Name=value per line)\n";
  std::string error;
  const auto line = [&](std::string_view name, std::string_view value) {
    if (!error.empty()) return;
    if (std::string_view why = Unwritable(value); !why.empty()) {
      error = "the text of " + std::string(name) + " " + std::string(why) + " and cannot be written";
      return;
    }
    out.append(name).append("=").append(value).append("\n");
  };
  const auto box = [&](std::string_view name) {
    const auto it = design.texts.find(name);
    line(name, it == design.texts.end() ? std::string_view() : std::string_view(it->second));
  };
  for (std::string_view name : kInputBoxNames) box(name);
  for (std::string_view name : kPerformanceBoxNames) box(name);
  line("CmbCL", design.grade);
  line("magnetShape", NameOf(design.magnetShape));
  line("magnetMaterial", NameOf(design.magnetMaterial));
  line("slotShape", NameOf(design.slotShape));
  if (!design.magnetGrade.empty()) line("magnetGrade", design.magnetGrade);
  if (!design.brushGrade.empty()) line("brushGrade", design.brushGrade);
  if (!error.empty()) return {{}, error};
  out += FactorLines(design.calibration);
  return {std::move(out), {}};
}

std::string WriteDesignFile(const DesignInput& design, const std::string& path) {
  const DesignTextResult text = DesignFileText(design);
  if (!text.error.empty()) return path + ": " + text.error;
  const std::string temporary = path + ".saving";
  std::FILE* f = std::fopen(temporary.c_str(), "wb");
  if (!f) return path + ": cannot write: " + std::strerror(errno);
  const bool written = std::fwrite(text.text.data(), 1, text.text.size(), f) == text.text.size();
  const bool closed = std::fclose(f) == 0;
  std::error_code ec;
  if (!written || !closed) {
    std::filesystem::remove(temporary, ec);
    return path + ": cannot write the whole file";
  }
  std::filesystem::rename(temporary, path, ec);
  if (ec) {
    std::error_code ignored;
    std::filesystem::remove(temporary, ignored);
    return path + ": cannot replace the file: " + ec.message();
  }
  return {};
}

}  // namespace tessavar
