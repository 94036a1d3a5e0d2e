// How the program starts: its command line, the one copy per user handing a design file to the
// copy that runs, and the built program itself started with a design file.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <cerrno>
#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

#include "batch/design_file.h"
#include "windows/platform/single_instance.h"
#include "windows/shell/program_start.h"

namespace tessavar {
namespace {

TEST(ProgramStart, Arguments) {
  const struct {
    QStringList arguments;
    const char* designFile;
    const char* error;
  } cases[] = {
      {{}, "", ""},
      {{"m.design"}, "m.design", ""},
      {{"/tmp/a b/m.DESIGN"}, "/tmp/a b/m.DESIGN", ""},
      {{"notes.txt"}, "notes.txt", ""},  // opened as a design file; a bad one gets the program's message
      {{"-"}, "-", ""},
      {{"--", "-x.design"}, "-x.design", ""},
      {{"-x"}, "", "unknown option \"-x\""},
      {{"m.design", "--bogus"}, "", "unknown option \"--bogus\""},
      {{"a.design", "b.design"}, "", "unexpected argument \"b.design\" (one design file only)"},
  };
  for (const auto& c : cases) {
    const ProgramArguments parsed = ParseProgramArguments(c.arguments);
    EXPECT_EQ(parsed.error.toStdString(), c.error) << c.arguments.join(' ').toStdString();
    if (parsed.error.isEmpty()) {
      EXPECT_EQ(parsed.designFile.toStdString(), c.designFile);
    }
  }
}

TEST(ProgramStart, HelpNamesTheDesignFile) {
  const QString help = ProgramHelpText();
  EXPECT_TRUE(help.startsWith(QStringLiteral("usage: tessavar [DESIGN-FILE]")));
  EXPECT_TRUE(help.contains(QStringLiteral("running copy opens it")));
}

// A later copy hands its file to the copy that holds the lock; an empty path only asks it to the front.
TEST(ProgramStart, LaterCopyHandsItsFileToTheRunningCopy) {
  QTemporaryDir folder;
  const QString lock = folder.filePath(QStringLiteral("t.lock"));
  SingleInstance first(lock);
  ASSERT_TRUE(first.TryAcquire());
  EXPECT_TRUE(QFile::exists(first.SocketPath()));
  QSignalSpy requests(&first, &SingleInstance::openRequested);
  const QString odd = folder.filePath(QStringLiteral("设计 %1\nline.design").arg(QStringLiteral("#?")));
  for (const QString& path : {odd, QString()}) {
    SingleInstance later(lock);
    EXPECT_FALSE(later.TryAcquire());
    bool sent = false;
    std::thread client([&] { sent = later.SendToRunningCopy(path); });
    const bool arrived = QTest::qWaitFor([&] { return !requests.isEmpty(); }, 10000);
    client.join();
    EXPECT_TRUE(sent);
    ASSERT_TRUE(arrived);
    EXPECT_EQ(requests.takeFirst().at(0).toString(), path);
  }
}

// Connections that are not a later copy's request (too long without a line end, or closed before
// a line) are dropped without a request; the running copy still takes the next real one.
TEST(ProgramStart, RunningCopyDropsForeignConnections) {
  QTemporaryDir folder;
  const QString lock = folder.filePath(QStringLiteral("t.lock"));
  SingleInstance first(lock);
  ASSERT_TRUE(first.TryAcquire());
  QSignalSpy requests(&first, &SingleInstance::openRequested);
  const QByteArray tooLong(SingleInstance::kMaxRequest + 10, 'x');
  for (const QByteArray& bytes : {tooLong, QByteArray()}) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray name = QFile::encodeName(first.SocketPath());
    ASSERT_LT(static_cast<size_t>(name.size()), sizeof address.sun_path);
    std::memcpy(address.sun_path, name.constData(), static_cast<size_t>(name.size()));
    ASSERT_EQ(::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    std::thread writer([&] {
      for (qsizetype sent = 0; sent < bytes.size();) {
        const ssize_t n = ::send(fd, bytes.constData() + sent, static_cast<size_t>(bytes.size() - sent), MSG_NOSIGNAL);
        if (n <= 0) break;  // the running copy has closed the connection
        sent += n;
      }
      ::shutdown(fd, SHUT_WR);
    });
    // The running copy closes the connection: the reader sees its end.
    const bool closed = QTest::qWaitFor([&] {
      char byte;
      const ssize_t n = ::recv(fd, &byte, 1, MSG_DONTWAIT);
      return n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR);
    }, 10000);
    writer.join();
    ::close(fd);
    EXPECT_TRUE(closed) << bytes.size();
  }
  QTest::qWait(50);
  EXPECT_TRUE(requests.isEmpty());
  SingleInstance later(lock);
  bool sent = false;
  std::thread client([&] { sent = later.SendToRunningCopy(QStringLiteral("/m.design")); });
  const bool arrived = QTest::qWaitFor([&] { return !requests.isEmpty(); }, 10000);
  client.join();
  EXPECT_TRUE(sent);
  ASSERT_TRUE(arrived);
  EXPECT_EQ(requests.takeFirst().at(0).toString(), QStringLiteral("/m.design"));
}

TEST(ProgramStart, NoRunningCopyToReach) {
  QTemporaryDir folder;
  const SingleInstance alone(folder.filePath(QStringLiteral("t.lock")));
  EXPECT_FALSE(alone.SendToRunningCopy(QStringLiteral("/m.design")));
}

#ifdef TESSAVAR_PROGRAM
// The built program, offscreen, in a scratch home; it writes the design its windows hold to out.
class ProgramProcess : public ::testing::Test {
 protected:
  QProcess* Start(const QStringList& arguments, const QString& folder = QString()) {
    auto* process = new QProcess;
    processes_.emplace_back(process);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("HOME"), home_.path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home_.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("XDG_DATA_HOME"), home_.filePath(QStringLiteral("data")));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home_.path());
    env.insert(QStringLiteral("TESSAVAR_TEST_DESIGN_OUT"), out());
    process->setProcessEnvironment(env);
    process->setWorkingDirectory(folder.isEmpty() ? home_.path() : folder);
    process->start(QString::fromUtf8(TESSAVAR_PROGRAM), arguments);
    return process;
  }
  QString out() const { return home_.filePath(QStringLiteral("out.design")); }

  // The design the program wrote holds what the example file gives: boxes, options, grade.
  void ExpectHoldsExample(const QString& example) {
    const DesignParse given = ReadDesignFile(example.toStdString());
    const DesignParse held = ReadDesignFile(QFile::encodeName(out()).toStdString());
    ASSERT_TRUE(given.design) << given.error;
    ASSERT_TRUE(held.design) << held.error;
    for (const auto& [name, text] : given.design->texts) {
      const auto it = held.design->texts.find(name);
      ASSERT_NE(it, held.design->texts.end()) << name;
      EXPECT_EQ(it->second, text) << name;
    }
    EXPECT_EQ(held.design->magnetShape, given.design->magnetShape);
    EXPECT_EQ(held.design->magnetMaterial, given.design->magnetMaterial);
    EXPECT_EQ(held.design->slotShape, given.design->slotShape);
    EXPECT_EQ(held.design->grade, given.design->grade);
  }

  static QString Example(const char* name) { return QString::fromUtf8(TESSAVAR_EXAMPLES) + "/" + name; }

  void TearDown() override {
    for (auto& p : processes_) {
      if (p->state() != QProcess::NotRunning) {
        p->kill();
        p->waitForFinished();
      }
    }
  }

  QTemporaryDir home_;
  std::vector<std::unique_ptr<QProcess>> processes_;
};

// Guard against a hang only; the program ends as soon as it has written the design.
constexpr int kProgramEnds = 60000;

TEST_F(ProgramProcess, OpensTheDesignFileOfItsCommandLine) {
  QProcess* program = Start({Example("ring-magnet.design")});
  ASSERT_TRUE(program->waitForFinished(kProgramEnds));
  EXPECT_EQ(program->exitCode(), 0) << program->readAllStandardError().toStdString();
  ExpectHoldsExample(Example("ring-magnet.design"));
}

TEST_F(ProgramProcess, RunningCopyOpensTheFileOfALaterOne) {
  QProcess* first = Start({});
  const QString socket = home_.filePath(QStringLiteral("tessavar-%1.socket"))
                             .arg(qEnvironmentVariable("USER", QStringLiteral("user")));
  ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(socket); }, kProgramEnds))
      << first->readAllStandardError().toStdString();
  // Given by a relative name in the later copy's own folder.
  QProcess* later = Start({QStringLiteral("circular-slot-4pole.design")}, QString::fromUtf8(TESSAVAR_EXAMPLES));
  ASSERT_TRUE(later->waitForFinished(kProgramEnds));
  EXPECT_EQ(later->exitCode(), 0) << later->readAllStandardError().toStdString();
  ASSERT_TRUE(first->waitForFinished(kProgramEnds));
  EXPECT_EQ(first->exitCode(), 0) << first->readAllStandardError().toStdString();
  ExpectHoldsExample(Example("circular-slot-4pole.design"));
}
#endif

}  // namespace
}  // namespace tessavar
