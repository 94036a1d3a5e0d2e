// SaveDesignToStore: "存到数据库(&U)" of the performance window. Composes a new record in the data
// manager's bound boxes from the two design windows and the two temporary sheet files, numbers it
// (record count + 1), writes it, reports the number and unloads the manager.
#pragma once

namespace tessavar {

class Dialogs;
class FrmInData;
class FrmVice;
class RecordWindows;
class SheetFilePort;

// True when the record was written; the user has then seen "保存成功，编号为" and the number,
// otherwise "保存失败，请与作者联系。".
bool SaveDesignToStore(RecordWindows& records, FrmInData& input, FrmVice& vice, SheetFilePort& sheetFiles,
                       Dialogs& dialogs);

}  // namespace tessavar
