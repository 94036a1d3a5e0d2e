// The program's modules: pieces it loads only when first used (printing, charts), so that the
// libraries behind them do not load at each start. A module lies beside the program in the build
// tree, and in the package's folder lib/tessavar/modules (lib beside bin) once installed.
#pragma once

#include <QFunctionPointer>

namespace tessavar {

// The function symbol of module name ("tessavar-printing" for libtessavar-printing.so), loading the
// module on the first call; nullptr when the module or the function cannot be found.
QFunctionPointer ModuleFunction(const char* module, const char* symbol);

}  // namespace tessavar
