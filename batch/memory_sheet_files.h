// MemorySheetFiles: the two sheet channels over files held in memory.
//
// Same semantics as the files on disk: a channel opened for writing empties its file at once; text
// written to it is kept as the GBK file would give it back (a character GBK cannot hold becomes "?";
// the text is kept in UTF-8, so reading needs no decoding) and reaches the file only when the
// channel is closed; reading a file that does not exist creates it empty. Each batch run
// has its own, so runs on several threads never share a temporary file.
#pragma once

#include <map>
#include <string>

#include "engine/ports.h"

namespace tessavar {

class MemorySheetFiles : public SheetFilePort {
 public:
  void CloseAll() override;
  bool OpenForWrite(int n, const std::string& file) override;
  bool IsOpen(int n) const override;
  bool Write(int n, std::string_view text) override;
  std::optional<std::string> ReadAll(const std::string& file) override;

  void Close(int n);
  // GBK bytes of a file as complete so far (what a reader would see); nullopt when it does not exist.
  // (Formed when asked: the files keep their text.)
  std::optional<std::string> FileBytes(const std::string& file) const;

 private:
  struct Channel {
    std::string file;
    std::string pending;  // text written but not yet complete in the file (as read back, UTF-8)
  };
  std::map<std::string, std::string> files_;  // name -> the text read back from it (UTF-8)
  std::map<int, Channel> channels_;
};

}  // namespace tessavar
