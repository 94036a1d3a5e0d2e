// Writing design files: the text the design-file reader takes back to the same DesignInput.
//
// Every box is written, the 42 input boxes tab by tab and then the four boxes of the performance
// window, followed by CmbCL, the three options and the calibration factors that differ from their
// defaults. A text the reader cannot give back (one holding a line end, or ending in CR) is refused
// with a message naming its box, and nothing is written.
#pragma once

#include <string>

#include "common/atomic_file.h"
#include "batch/design_file.h"

namespace tessavar {

struct DesignTextResult {
  std::string text;   // UTF-8, LF line ends; empty when error is set
  std::string error;  // names the box whose text cannot be written
};

DesignTextResult DesignFileText(const DesignInput& design);

// Writes the design file at path atomically (WriteFileAtomically), so a failed write never leaves a
// half-written file where a good one stood. Returns the error ("PATH: reason"); empty on success.
std::string WriteDesignFile(const DesignInput& design, const std::string& path,
                            MessageLanguage language = MessageLanguage::English);

}  // namespace tessavar
