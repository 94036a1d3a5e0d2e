#include "windows/platform/single_instance.h"

#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <QUrl>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <functional>
#include <utility>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace tessavar {

namespace {

// How long a later copy waits for the running one to take its request, ms: a busy copy answers
// its event loop within this; one that does not is treated as not reachable.
constexpr int kHandOverWait = 3000;

// Connections a starting copy may have waiting before the running copy takes them.
constexpr int kBacklog = 16;

QString DefaultLockPath() {
  QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
  if (folder.isEmpty()) folder = QDir::tempPath();
  const QString user = qEnvironmentVariable("USER", QStringLiteral("user"));
  return QDir(folder).filePath(QStringLiteral("tessavar-%1.lock").arg(user));
}

// The socket address of path; false when the path does not fit into one.
bool SocketAddress(const QString& path, sockaddr_un& address) {
  const QByteArray name = QFile::encodeName(path);
  std::memset(&address, 0, sizeof address);
  address.sun_family = AF_UNIX;
  if (name.isEmpty() || static_cast<size_t>(name.size()) >= sizeof address.sun_path) return false;
  std::memcpy(address.sun_path, name.constData(), static_cast<size_t>(name.size()));
  return true;
}

// A descriptor closed when it goes out of scope.
class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }
  int release() { return std::exchange(fd_, -1); }

 private:
  int fd_;
};

// Waits until fd is ready for events or the deadline has passed; false on time-out or error.
bool WaitFor(int fd, short events, std::chrono::steady_clock::time_point deadline) {
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    pollfd watched{fd, events, 0};
    const int ready = ::poll(&watched, 1, static_cast<int>(left.count()));
    if (ready > 0) return true;
    if (ready < 0 && errno != EINTR) return false;
  }
}

// One connection of a later copy: its bytes gathered until the line end.
class Request : public QObject {
 public:
  Request(int fd, SingleInstance* instance, std::function<void(const QString&)> deliver)
      : QObject(instance), fd_(fd), deliver_(std::move(deliver)) {
    notifier_ = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, [this] { Read(); });
  }
  ~Request() override {
    delete notifier_;
    ::close(fd_);
  }

 private:
  void Read() {
    char chunk[4096];
    for (;;) {
      const ssize_t n = ::recv(fd_, chunk, sizeof chunk, MSG_DONTWAIT);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;  // more to come
      if (n <= 0) break;                                               // closed or failed
      const qsizetype before = line_.size();
      line_.append(chunk, n);
      const qsizetype end = line_.indexOf('\n', before);
      if (end >= 0) {
        line_.truncate(end);
        Finish(true);
        return;
      }
      if (line_.size() + 1 > SingleInstance::kMaxRequest) break;  // no path is that long: not one of ours
    }
    Finish(false);
  }

  // Closes the connection (which tells the later copy its line has arrived), then hands the line on.
  void Finish(bool complete) {
    notifier_->setEnabled(false);
    const QByteArray line = line_;
    const auto deliver = deliver_;
    deleteLater();
    ::shutdown(fd_, SHUT_RDWR);
    if (complete) deliver(line.isEmpty() ? QString() : QUrl::fromEncoded(line).toLocalFile());
  }

  int fd_;
  QSocketNotifier* notifier_ = nullptr;
  QByteArray line_;
  std::function<void(const QString&)> deliver_;
};

}  // namespace

SingleInstance::SingleInstance(QString lockPath, QObject* parent)
    : QObject(parent), path_(lockPath.isEmpty() ? DefaultLockPath() : std::move(lockPath)) {}

SingleInstance::~SingleInstance() { StopListening(); }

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
  // Without the socket the program still runs; later copies then only end.
  sockaddr_un address;
  if (!SocketAddress(SocketPath(), address)) return;
  // The lock is ours, so a socket file left there belongs to a copy that has ended.
  ::unlink(address.sun_path);
  Descriptor fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
  if (fd.get() < 0) return;
  // Only this user may connect: the socket file is created without rights for group and others.
  const mode_t mask = ::umask(S_IRWXG | S_IRWXO);
  const int bound = ::bind(fd.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address);
  ::umask(mask);
  if (bound != 0 || ::listen(fd.get(), kBacklog) != 0) return;
  server_ = fd.release();
  serverNotifier_ = new QSocketNotifier(server_, QSocketNotifier::Read, this);
  connect(serverNotifier_, &QSocketNotifier::activated, this, &SingleInstance::TakeConnections);
}

void SingleInstance::StopListening() {
  if (server_ < 0) return;
  delete serverNotifier_;
  serverNotifier_ = nullptr;
  ::close(server_);
  server_ = -1;
  QFile::remove(SocketPath());
}

void SingleInstance::TakeConnections() {
  for (;;) {
    const int fd = ::accept4(server_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (fd < 0) {
      if (errno == EINTR || errno == ECONNABORTED) continue;
      return;  // none waiting (or out of descriptors: the later copy times out)
    }
    new Request(fd, this, [this](const QString& path) { emit openRequested(path); });
  }
}

bool SingleInstance::SendToRunningCopy(const QString& path) const {
  sockaddr_un address;
  if (!SocketAddress(SocketPath(), address)) return false;
  Descriptor fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
  if (fd.get() < 0) return false;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kHandOverWait);
  if (::connect(fd.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    // A full queue of waiting connections: wait for the running copy to take them.
    if (errno != EAGAIN && errno != EINPROGRESS) return false;
    if (!WaitFor(fd.get(), POLLOUT, deadline)) return false;
    int error = 0;
    socklen_t size = sizeof error;
    if (::getsockopt(fd.get(), SOL_SOCKET, SO_ERROR, &error, &size) != 0 || error != 0) return false;
  }
  // One line: the file as an encoded URL (a file name may hold a line end), or empty.
  const QByteArray line = (path.isEmpty() ? QByteArray() : QUrl::fromLocalFile(path).toEncoded()) + '\n';
  for (qsizetype sent = 0; sent < line.size();) {
    const ssize_t n = ::send(fd.get(), line.constData() + sent, static_cast<size_t>(line.size() - sent), MSG_NOSIGNAL);
    if (n > 0) {
      sent += n;
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      if (!WaitFor(fd.get(), POLLOUT, deadline)) return false;
    } else {
      return false;
    }
  }
  // The running copy closes the connection once it has the line.
  char ignored;
  while (WaitFor(fd.get(), POLLIN, deadline)) {
    const ssize_t n = ::recv(fd.get(), &ignored, 1, MSG_DONTWAIT);
    if (n == 0 || (n < 0 && errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK)) break;
  }
  return true;
}

}  // namespace tessavar
