// The data manager's design-file buttons in its top row: "导出为设计文件…" writes the shown record as
// a design file (the design "重算(&N)" would put into the design windows), "比较…" opens the choice of
// stored designs and design files to compare.
#pragma once

#include <functional>

namespace tessavar {

class Dialogs;
class FrmShuju;

// compare opens the compare choice over the manager; none leaves "比较…" out.
void AddDesignFileButtons(FrmShuju& manager, Dialogs& dialogs, std::function<void()> compare = {});

// Writes the record the manager shows as a design file, asking for its name; false when cancelled or failed.
bool ExportShownRecord(FrmShuju& manager, Dialogs& dialogs);

}  // namespace tessavar
