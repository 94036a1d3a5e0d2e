/*
 * Builds one table of initial box texts from the design and performance box lists and implements
 * the map-backed field port, whose reads look in its own texts first, then in the optional base
 * map, with writes going only to its own texts.
 */
#include "engine/memory_ports.h"

#include "engine/box_names.h"

namespace tessavar {

const std::map<std::string, std::string, std::less<>>& InitialBoxTexts() {
  static const std::map<std::string, std::string, std::less<>> texts = [] {
    std::map<std::string, std::string, std::less<>> m;
    // emplace keeps the first entry for a name, so a design box's initial text wins over a
    // performance box of the same name.
    for (const DesignBox& box : kDesignBoxes)
      if (!box.initial.empty()) m.emplace(box.name, box.initial);
    for (const PerformanceBox& box : kPerformanceBoxes)
      if (!box.initial.empty()) m.emplace(box.name, box.initial);
    return m;
  }();
  return texts;
}

MapFieldPort::MapFieldPort() : texts(InitialBoxTexts()) {}

std::string_view MapFieldPort::View(std::string_view control) const {
  if (const auto it = texts.find(control); it != texts.end()) return it->second;
  if (base_ == nullptr) return {};
  const auto it = base_->find(control);
  return it == base_->end() ? std::string_view() : std::string_view(it->second);
}

void MapFieldPort::SetText(std::string_view control, const std::string& text) {
  texts.insert_or_assign(std::string(control), text);
}

}  // namespace tessavar
