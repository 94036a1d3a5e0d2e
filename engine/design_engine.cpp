/*
 * Implements DesignEngine's out-of-line helpers. Stores mark each field as touched by its byte
 * offset into the record. Box reads and writes go through the field port and do nothing without
 * one. A value that cannot be converted throws StepFailure, so the enclosing Step skips that
 * statement.
 */
#include "engine/design_engine.h"

#include "common/numeric_text.h"

namespace tessavar {

// Rounds halves to even. An empty result from RoundHalfEven throws, which leaves the target
// unchanged.
int16_t RoundedI16(R a) {
  const auto v = RoundHalfEven(a.v());
  if (!v) throw StepFailure{};
  return *v;
}

DesignEngine::DesignEngine(EnginePorts ports) : ports_(ports) {}

// The byte offset indexes touched_. An address before the record wraps to a huge unsigned offset,
// so it reads as untouched.
bool DesignEngine::WasTouched(const void* field) const {
  const auto offset = static_cast<std::size_t>(static_cast<const char*>(field) -
                                               reinterpret_cast<const char*>(&d_));
  return offset < touched_.size() && touched_.test(offset);
}

void DesignEngine::Set(int16_t& field, R value) {
  field = I16(value);
  Touch(&field);
}

void DesignEngine::SetText(std::string& field, std::string value) {
  field = std::move(value);
  Touch(&field);
}

std::string DesignEngine::Text(std::string_view control) const {
  return ports_.fields ? ports_.fields->Text(control) : std::string();
}

void DesignEngine::SetBoxText(std::string_view control, const std::string& text) {
  if (ports_.fields) ports_.fields->SetText(control, text);
}

// Parses the port's text view when there is one, otherwise Text. Without a port that text is
// empty, and an unreadable text throws.
R DesignEngine::BoxValue(std::string_view control) const {
  std::optional<std::string_view> kept = ports_.fields ? ports_.fields->TextView(control) : std::nullopt;
  const auto v = kept ? ValOf(*kept) : ValOf(Text(control));
  if (!v) throw StepFailure{};
  return R(*v);
}

void DesignEngine::Yield() {
  if (ports_.clock) ports_.clock->Yield();
}

// Gives back the stop flag even when there is no reports port.
bool DesignEngine::Report(InputReport report) {
  const bool stops = report.stops;
  if (ports_.reports) ports_.reports->Present(report);
  return stops;
}

std::string DesignEngine::DumpTouchedFields() const {
  std::string out;
  for (const FieldInfo& field : FieldTable()) {
    if (!WasTouched(FieldAddress(d_, field))) continue;
    out += field.name;
    out += '=';
    out += FieldValueText(d_, field);
    out += '\n';
  }
  return out;
}

}  // namespace tessavar
