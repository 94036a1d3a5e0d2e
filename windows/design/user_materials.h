// The user's materials library: "materials.ini" in the user's data folder, a copy of the shipped
// library made on first use. Saved atomically (a temporary file beside it, renamed over it), so a
// save cut short leaves the last saved library as it was.
#pragma once

#include <QString>
#include <memory>

#include "engine/materials.h"

namespace tessavar {

// The shipped library: materials.ini beside the program, or the installed ../share/tessavar one.
QString ShippedMaterialsFile(const QString& programFolder);

// The user's library file in userDataFolder.
QString UserMaterialsFile(const QString& userDataFolder);

struct UserMaterials {
  std::shared_ptr<const MaterialLibrary> library;  // none when neither file could be read
  QString path;     // the user's file (where a save goes)
  QString problem;  // Chinese: why the user's file was not used (then library is the shipped one); empty when fine
};

// Reads the user's library, copying the shipped one there first when the user has none. A user file
// that is refused leaves it as it is and reads the shipped library instead (problem says so).
UserMaterials LoadUserMaterials(const QString& programFolder, const QString& userDataFolder);
// For this program: ProgramFolder() and QStandardPaths::AppDataLocation.
UserMaterials LoadUserMaterials();

// Writes the library to path atomically (common/atomic_file.h); the Chinese message on failure, empty on success.
QString SaveMaterials(const MaterialLibrary& library, const QString& path);

}  // namespace tessavar
