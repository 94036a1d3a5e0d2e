// One copy of the program per user: the first copy holds a lock file until it ends.
#pragma once

#include <QString>
#include <memory>

class QLockFile;

namespace tessavar {

class SingleInstance {
 public:
  // lockPath "" = the usual per-user place.
  explicit SingleInstance(QString lockPath = QString());
  ~SingleInstance();

  // true when this is the only copy (the lock is taken and held); false when another copy runs.
  bool TryAcquire();
  QString LockPath() const { return path_; }

 private:
  QString path_;
  std::unique_ptr<QLockFile> lock_;
};

}  // namespace tessavar
