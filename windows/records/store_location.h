// Where the program finds its design store "vokt.mdb".
#pragma once

#include <QString>
#include <filesystem>

namespace tessavar {

// The program folder's vokt.mdb when that folder can be written or already holds the store's only
// copy; otherwise (an installed program) vokt.mdb in the user's data folder, which the first start
// fills with a copy of the empty store shipped in ../share/tessavar beside the program folder.
// Nothing else is created: a store that is nowhere stays missing, and opening it then fails.
std::filesystem::path StoreLocation(const QString& programFolder, const QString& userDataFolder);

// The rule above for this program: ProgramFolder() and QStandardPaths::AppDataLocation.
std::filesystem::path StoreLocation();

}  // namespace tessavar
