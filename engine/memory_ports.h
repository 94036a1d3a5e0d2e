// Simple implementations of the ports for runs without windows: box texts held in a map, the sheet
// view as text, a prepared torque answer, a fixed date and the reports kept in a list. Used by the
// batch command, the calibration and the tests.
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "engine/ports.h"

namespace tessavar {

// The initial texts of the design windows' boxes when they load (all others are empty).
const std::map<std::string, std::string, std::less<>>& InitialBoxTexts();

class MapFieldPort final : public FieldPort {
 public:
  using Texts = std::map<std::string, std::string, std::less<>>;

  MapFieldPort();  // starts with the initial texts, Arc, Ferrite, Pear and "DR510-50"
  // Starts with the texts of base, which are not copied (base must outlive the port): texts holds
  // only those set since, and a box in neither is empty.
  explicit MapFieldPort(const Texts* base) : base_(base) {}

  std::string Text(std::string_view control) override { return std::string(View(control)); }
  std::string Text(std::string_view control) const { return std::string(View(control)); }  // on a const port
  std::optional<std::string_view> TextView(std::string_view control) override { return View(control); }
  void SetText(std::string_view control, const std::string& text) override;
  MagnetShape magnetShape() override { return magnetShape_; }
  MagnetMaterial magnetMaterial() override { return magnetMaterial_; }
  SlotShape slotShape() override { return slotShape_; }
  std::string GradeText() override { return grade_; }

  Texts texts;
  MagnetShape magnetShape_ = MagnetShape::Arc;
  MagnetMaterial magnetMaterial_ = MagnetMaterial::Ferrite;
  SlotShape slotShape_ = SlotShape::Pear;
  std::string grade_ = "DR510-50";

 private:
  std::string_view View(std::string_view control) const;
  const Texts* base_ = nullptr;
};

// The main window's side of the sheet display, keeping the shown text.
class TextSheetView : public SheetViewPort {
 public:
  void SetSheetText(const std::string& t) override { text = t; }
  std::string SheetText() const override { return text; }
  void ClearSheetHasFile() override {}
  void MinimisePerformanceWindow() override {}
  void MaximiseMainWindow() override {}
  std::string text;
};

// The chosen-torque input box, answering with one prepared text.
class FixedAsk : public AskPort {
 public:
  std::string InputBox(const std::string&, const std::string&) override { return answer; }
  std::string answer;
};

// A clock standing at one date (MM-DD-YYYY).
class FixedClock : public ClockPort {
 public:
  explicit FixedClock(std::string d = "01-01-2000") : date(std::move(d)) {}
  std::string Today() const override { return date; }
  std::string date;
};

// Keeps every report the engine presents, in order.
class RecordingReportPort : public ReportPort {
 public:
  void Present(const InputReport& report) override { reports.push_back(report); }
  std::vector<InputReport> reports;
};

}  // namespace tessavar
