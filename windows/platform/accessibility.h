// What assistive tools see of the program's own windows: the design windows as windows, and the
// performance window's picture box as read-only text (its printed result lines).
#pragma once

namespace tessavar {

// Installs the accessibility factory; call once after the QApplication exists.
void InstallAccessibility();

}  // namespace tessavar
