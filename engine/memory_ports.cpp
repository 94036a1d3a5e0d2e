#include "engine/memory_ports.h"

namespace tessavar {

const std::map<std::string, std::string, std::less<>>& InitialBoxTexts() {
  static const std::map<std::string, std::string, std::less<>> texts = {
      {"Txtp", "2"},     {"TxtQxishu", "1.25"}, {"TxtUr", "1.15"}, {"Txtag", "0.637"},
      {"TxtUm", "1.1"},  {"Txtg", "0.06"},      {"TxtKfe", "0.96"}, {"Txtbt2", "计算"},
      {"TxtBing", "0.0000"},
  };
  return texts;
}

MapFieldPort::MapFieldPort() : texts(InitialBoxTexts()) {}

std::string MapFieldPort::Text(std::string_view control) const {
  const auto it = texts.find(control);
  return it == texts.end() ? std::string() : it->second;
}

void MapFieldPort::SetText(std::string_view control, const std::string& text) {
  texts.insert_or_assign(std::string(control), text);
}

}  // namespace tessavar
