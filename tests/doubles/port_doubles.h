// Test doubles of the engine's ports: each records what the engine handed it or answers from a
// script, so that a test can check the engine's side of a conversation. Only tests use them; no
// program links them.
#pragma once

#include <string>
#include <vector>

#include "engine/ports.h"

namespace tessavar {

// A clock standing at one date that counts the engine's yields to the message loop.
class YieldCountingClock : public ClockPort {
 public:
  std::string Today() const override { return "03-14-2024"; }
  void Yield() override { ++yields; }
  int yields = 0;
};

// Keeps the shown sheet text and counts the main window's other requests.
class RecordingSheetView : public SheetViewPort {
 public:
  void SetSheetText(const std::string& t) override { text = t; }
  std::string SheetText() const override { return text; }
  void ClearSheetHasFile() override { ++hasFileCleared; }
  void MinimisePerformanceWindow() override { ++minimised; }
  void MaximiseMainWindow() override { ++maximised; }
  std::string text;
  int hasFileCleared = 0, minimised = 0, maximised = 0;
};

// Answers the input box from a list, recording each prompt and title.
class ScriptedAsk : public AskPort {
 public:
  std::string InputBox(const std::string& prompt, const std::string& title) override {
    prompts.push_back(prompt);
    titles.push_back(title);
    if (answers.empty()) return "";
    std::string a = answers.front();
    answers.erase(answers.begin());
    return a;
  }
  std::vector<std::string> answers, prompts, titles;
};

}  // namespace tessavar
