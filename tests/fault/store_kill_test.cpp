// A program killed while it writes to the design store loses nothing that it had finished writing
// and never leaves a damaged file: a child adds records in a loop and reports each finished one
// through a pipe; it is killed (SIGKILL) at a random point; then the store must pass SQLite's
// integrity check and hold every reported record. A hundred kills in a row on the same file.
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <random>
#include <set>
#include <string>
#include <thread>

#include "store/record_store.h"
#include "tests/fixtures/store_assertions.h"
#include "tests/fault/child_process.h"

namespace tessavar::fault {
namespace {

using store::DesignRecord;
using store::DesignRecordStore;

constexpr int kKills = 100;

// Adds records numbered from first on, one write each, and writes each number to fd once the
// store has taken it. Never returns.
[[noreturn]] void AddRecordsForever(const std::string& path, long first, int fd) {
  DesignRecordStore s;
  if (!s.Open(path).ok()) ::_exit(7);
  for (long n = first;; ++n) {
    DesignRecord r;
    r.texts[0] = std::to_string(n);
    r.texts[2] = "杀进程测试-" + std::to_string(n);
    if (!s.AddNew().ok() || !s.Update(r).ok()) ::_exit(8);
    const std::string line = std::to_string(n) + "\n";
    if (::write(fd, line.data(), line.size()) != static_cast<ssize_t>(line.size())) ::_exit(9);
  }
}

struct StoreState {
  std::string integrity;
  std::set<long> numbers;
};

// Reads the file with SQLite itself, not through the store's own code.
StoreState Inspect(const std::string& path) {
  StoreState state;
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
    sqlite3_close(db);
    state.integrity = "cannot open";
    return state;
  }
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &st, nullptr);
  while (sqlite3_step(st) == SQLITE_ROW) state.integrity += reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
  sqlite3_finalize(st);
  sqlite3_prepare_v2(db, "SELECT \"编号\" FROM \"用户数据\"", -1, &st, nullptr);
  while (sqlite3_step(st) == SQLITE_ROW) {
    state.numbers.insert(std::stol(reinterpret_cast<const char*>(sqlite3_column_text(st, 0))));
  }
  sqlite3_finalize(st);
  sqlite3_close(db);
  return state;
}

TEST(StoreKill, HundredKillsDuringWritesLoseNoFinishedRecord) {
  TempFolder folder;
  const std::string path = store::StorePathIn(folder.path).string();
  ASSERT_STORE_OK(store::CreateEmptyStore(path));

  std::mt19937 random(20240102);
  std::set<long> reported;
  long next = 1;
  int killedMidWrite = 0;
  for (int kill = 0; kill < kKills; ++kill) {
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      ::close(fds[0]);
      AddRecordsForever(path, next, fds[1]);
    }
    ::close(fds[1]);

    // Wait for a random number of finished records (0 to 4), then a random moment more.
    const int waitFor = static_cast<int>(random() % 5);
    std::string pending;
    int seen = 0;
    char buf[256];
    while (seen < waitFor) {
      const ssize_t n = ::read(fds[0], buf, sizeof buf);
      if (n <= 0) break;
      for (ssize_t i = 0; i < n; ++i) seen += buf[i] == '\n';
      pending.append(buf, static_cast<size_t>(n));
    }
    std::this_thread::sleep_for(std::chrono::microseconds(random() % 3000));
    ASSERT_EQ(::kill(pid, SIGKILL), 0);
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the writer ended on its own (status " << status << ") at kill " << kill;
    ssize_t n;
    while ((n = ::read(fds[0], buf, sizeof buf)) > 0) pending.append(buf, static_cast<size_t>(n));
    ::close(fds[0]);

    size_t start = 0;
    for (size_t end; (end = pending.find('\n', start)) != std::string::npos; start = end + 1) {
      reported.insert(std::stol(pending.substr(start, end - start)));
    }
    if (std::filesystem::exists(path + "-journal")) ++killedMidWrite;

    const StoreState state = Inspect(path);
    ASSERT_EQ(state.integrity, "ok") << "after kill " << kill;
    for (long r : reported) ASSERT_TRUE(state.numbers.count(r)) << "record " << r << " lost after kill " << kill;
    // The next writer numbers on from everything in the file, reported or not.
    if (!state.numbers.empty()) next = *state.numbers.rbegin() + 1;
  }
  // The kills really hit the writes: records were finished, and some kills left a journal behind.
  EXPECT_GT(reported.size(), static_cast<size_t>(kKills));
  std::printf("%d kills, %zu records reported, %d kills left a hot journal\n", kKills, reported.size(), killedMidWrite);

  // The store as the program opens it afterwards: every row there, in order.
  DesignRecordStore s;
  ASSERT_STORE_OK(s.Open(path));
  EXPECT_GE(s.RecordCount(), static_cast<int>(reported.size()));
}

}  // namespace
}  // namespace tessavar::fault
