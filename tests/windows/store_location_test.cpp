// Where the program finds its design store: beside the program in a build, in the user's data
// folder for an installed program (copied there from the shipped empty store on first start).
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "windows/records/store_location.h"

namespace tessavar {
namespace {

struct Layout {
  QTemporaryDir root;
  QString bin() const { return root.filePath("prefix/bin"); }
  QString shipped() const { return root.filePath("prefix/share/tessavar/vokt.mdb"); }
  QString user() const { return root.filePath("home/data/Tessavar"); }
  static void Touch(const QString& file, const QByteArray& content = "store") {
    QDir().mkpath(QFileInfo(file).path());
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(content);
  }
  Layout() { QDir().mkpath(bin()); }
};

QString Where(const Layout& l) {
  return QString::fromStdString(StoreLocation(l.bin(), l.user()).string());
}

TEST(StoreLocation, BuildKeepsTheStoreBesideTheProgram) {
  Layout l;
  Layout::Touch(l.bin() + "/vokt.mdb");
  EXPECT_EQ(Where(l), l.bin() + "/vokt.mdb");
}

TEST(StoreLocation, MissingStoreInABuildIsNotCreatedElsewhere) {
  Layout l;
  EXPECT_EQ(Where(l), l.bin() + "/vokt.mdb");
  EXPECT_FALSE(QFile::exists(l.bin() + "/vokt.mdb"));
  EXPECT_FALSE(QDir(l.user()).exists());
}

TEST(StoreLocation, InstalledProgramCopiesTheShippedStoreOnce) {
  Layout l;
  Layout::Touch(l.shipped(), "empty");
  QFile::setPermissions(l.shipped(), QFileDevice::ReadOwner | QFileDevice::ReadGroup);
  const QString own = l.user() + "/vokt.mdb";
  EXPECT_EQ(Where(l), own);
  QFile copy(own);
  ASSERT_TRUE(copy.open(QIODevice::ReadWrite)) << "the user's copy must take records";
  copy.write("with records");
  copy.close();
  // A later start keeps the user's store, records and all.
  EXPECT_EQ(Where(l), own);
  QFile again(own);
  ASSERT_TRUE(again.open(QIODevice::ReadOnly));
  EXPECT_EQ(again.readAll(), QByteArray("with records"));
}

}  // namespace
}  // namespace tessavar
