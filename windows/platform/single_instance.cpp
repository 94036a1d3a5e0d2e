#include "windows/platform/single_instance.h"

#include <QDir>
#include <QLockFile>
#include <QStandardPaths>

namespace tessavar {

namespace {
QString DefaultLockPath() {
  QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
  if (folder.isEmpty()) folder = QDir::tempPath();
  const QString user = qEnvironmentVariable("USER", QStringLiteral("user"));
  return QDir(folder).filePath(QStringLiteral("tessavar-%1.lock").arg(user));
}
}  // namespace

SingleInstance::SingleInstance(QString lockPath)
    : path_(lockPath.isEmpty() ? DefaultLockPath() : std::move(lockPath)) {}

SingleInstance::~SingleInstance() = default;

bool SingleInstance::TryAcquire() {
  if (lock_ && lock_->isLocked()) return true;
  lock_ = std::make_unique<QLockFile>(path_);
  // A lock left behind by a crashed copy is taken over: QLockFile checks whether its owner lives.
  lock_->setStaleLockTime(0);
  return lock_->tryLock(0);
}

}  // namespace tessavar
