#include "windows/platform/single_instance.h"

#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QStandardPaths>
#include <QUrl>

namespace tessavar {

namespace {

// How long a later copy waits for the running one to take its request, ms: a busy copy answers
// its event loop within this; one that does not is treated as not reachable.
constexpr int kHandOverWait = 3000;

QString DefaultLockPath() {
  QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
  if (folder.isEmpty()) folder = QDir::tempPath();
  const QString user = qEnvironmentVariable("USER", QStringLiteral("user"));
  return QDir(folder).filePath(QStringLiteral("tessavar-%1.lock").arg(user));
}

}  // namespace

SingleInstance::SingleInstance(QString lockPath, QObject* parent)
    : QObject(parent), path_(lockPath.isEmpty() ? DefaultLockPath() : std::move(lockPath)) {}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::SocketPath() const {
  QString socket = path_;
  if (socket.endsWith(QStringLiteral(".lock"))) socket.chop(5);
  return socket + QStringLiteral(".socket");
}

bool SingleInstance::TryAcquire() {
  if (lock_ && lock_->isLocked()) return true;
  lock_ = std::make_unique<QLockFile>(path_);
  // A lock left behind by a crashed copy is taken over: QLockFile checks whether its owner lives.
  lock_->setStaleLockTime(0);
  if (!lock_->tryLock(0)) return false;
  Listen();
  return true;
}

void SingleInstance::Listen() {
  // The lock is ours, so a socket file left there belongs to a copy that has ended.
  QLocalServer::removeServer(SocketPath());
  server_ = new QLocalServer(this);
  server_->setSocketOptions(QLocalServer::UserAccessOption);
  // Without the socket the program still runs; later copies then only end.
  if (!server_->listen(SocketPath())) return;
  connect(server_, &QLocalServer::newConnection, this, &SingleInstance::TakeConnection);
}

void SingleInstance::TakeConnection() {
  while (QLocalSocket* socket = server_->nextPendingConnection()) {
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
      if (socket->bytesAvailable() + 1 > kMaxRequest) {  // no path is that long: not one of ours
        socket->abort();
        return;
      }
      if (!socket->canReadLine()) return;
      QByteArray line = socket->readLine(kMaxRequest);
      socket->disconnectFromServer();
      if (line.endsWith('\n')) line.chop(1);
      emit openRequested(line.isEmpty() ? QString() : QUrl::fromEncoded(line).toLocalFile());
    });
  }
}

bool SingleInstance::SendToRunningCopy(const QString& path) const {
  QLocalSocket socket;
  socket.connectToServer(SocketPath());
  if (!socket.waitForConnected(kHandOverWait)) return false;
  // One line: the file as an encoded URL (a file name may hold a line end), or empty.
  socket.write((path.isEmpty() ? QByteArray() : QUrl::fromLocalFile(path).toEncoded()) + '\n');
  if (!socket.waitForBytesWritten(kHandOverWait)) return false;
  // The running copy closes the connection once it has the line.
  if (socket.state() != QLocalSocket::UnconnectedState) socket.waitForDisconnected(kHandOverWait);
  return true;
}

}  // namespace tessavar
