// Design files in the windows: the design input window's boxes, options and grade and the four
// boxes of the performance window as a design file, and back; the list of recently used files.
// The file format, its reader and its writer are the batch command's (batch/design_file*).
#pragma once

#include <QString>
#include <QStringList>

#include "batch/design_file.h"

namespace tessavar {

class FrmInData;
class FrmVice;

// What the windows hold: the 42 boxes, the options and the grade of the input window; the four
// boxes of the performance window when it is loaded, else their initial texts.
DesignInput DesignOfWindows(const FrmInData& input, const FrmVice* vice);

// Why the windows cannot hold the design as it is (a grade outside the grade list); empty when they can.
QString DesignUnfitForWindows(const DesignInput& design);

// Puts the design into the windows: every box, the options (an option group given as none is left
// without a choice) and the grade. The design must have passed DesignUnfitForWindows.
void PutDesignIntoWindows(const DesignInput& design, FrmInData& input, FrmVice& vice);

// The recently opened or saved design files, newest first, at most kRecentDesignFiles, kept in the
// program's settings (QSettings, ~/.config/Tessavar/recent-files.conf) under "recentDesignFiles".
inline constexpr int kRecentDesignFiles = 8;
QStringList RecentDesignFiles();
void AddRecentDesignFile(const QString& path);
void RemoveRecentDesignFile(const QString& path);

inline const QString kDesignFileFilter = QStringLiteral("设计文件(*.design);;所有文件(*)");

}  // namespace tessavar
