// FileSheetPort: the two sheet channels over real GBK files.
//
// The temporary files lie in the current working folder (folder "" ), or in the folder given, so that
// tests can keep them apart. Text is UTF-8 inside the program and GBK on disk; a character GBK
// cannot hold is written as "?".
#pragma once

#include <string>

#include "common/gbk_text.h"
#include "engine/ports.h"

namespace tessavar {

class FileSheetPort : public SheetFilePort {
 public:
  explicit FileSheetPort(std::string folder = {});

  void CloseAll() override;
  bool OpenForWrite(int n, const std::string& file) override;
  bool IsOpen(int n) const override;
  bool Write(int n, std::string_view text) override;
  std::optional<std::string> ReadAll(const std::string& file) override;

  std::string PathOf(const std::string& file) const;

 private:
  std::string folder_;
  TextChannels channels_;
};

}  // namespace tessavar
