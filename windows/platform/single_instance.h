// One copy of the program per user: the first copy holds a lock file until it ends, and listens on
// a local socket beside it. A later copy hands its design file (or only the wish to be seen) to the
// first copy through that socket and ends.
//
// The socket is a plain Unix-domain socket watched by the event loop (QSocketNotifier), so the
// program's start does not load Qt's network library and the libraries that come with it.
#pragma once

#include <QObject>
#include <QString>
#include <memory>

class QLockFile;
class QSocketNotifier;

namespace tessavar {

class SingleInstance : public QObject {
  Q_OBJECT

 public:
  // lockPath "" = the usual per-user place; the socket is the lock path with ".socket" for ".lock".
  explicit SingleInstance(QString lockPath = QString(), QObject* parent = nullptr);
  ~SingleInstance() override;

  // true when this is the only copy (the lock is taken and held, the socket listens); false when
  // another copy runs.
  bool TryAcquire();
  QString LockPath() const { return path_; }
  QString SocketPath() const;

  // Hands path (absolute; empty: only come to the front) to the copy that holds the lock. false
  // when that copy cannot be reached (it is starting or ending, or an older copy without a socket).
  bool SendToRunningCopy(const QString& path) const;

  // Longest request the running copy takes, bytes: a path and its line end, with room to spare.
  static constexpr qint64 kMaxRequest = 64 * 1024;

 signals:
  // Another copy asked this one to open path (empty: only to come to the front).
  void openRequested(const QString& path);

 private:
  void Listen();
  void TakeConnections();
  void StopListening();

  QString path_;
  std::unique_ptr<QLockFile> lock_;
  int server_ = -1;                      // the listening socket's descriptor; -1 when not listening
  QSocketNotifier* serverNotifier_ = nullptr;
};

}  // namespace tessavar
