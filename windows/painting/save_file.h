// Whole files written from the windows side: through QSaveFile, so the old file stays whole until the
// new one is complete, with the reason of a failure told as the rest of the program tells it.
#pragma once

#include <QByteArray>
#include <QString>

#include "common/atomic_file.h"

namespace tessavar {

// Replaces the file at path with bytes; returns the reason when it could not (a full disk named as
// such), empty on success.
QString SaveFileAtomically(const QString& path, const QByteArray& bytes,
                           MessageLanguage language = MessageLanguage::Chinese);

}  // namespace tessavar
