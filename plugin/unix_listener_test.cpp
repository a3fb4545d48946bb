/*
 * Tests the path reservation, group handling and clean-up of UnixListener against real files in a
 * fresh temporary directory. FakeSystem supplies the environment, the groups and the random
 * numbers, which the expected paths show counting up from 1000. Tests of Secure bind a real socket
 * first, since chown and chmod need a file at the path.
 */
#include "plugin/unix_listener.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "plugin/fake_system.h"

namespace zestor::plugin {
namespace {

class UnixListenerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string dir = (std::filesystem::temp_directory_path() / "zestor-listener-XXXXXX").string();
    ASSERT_NE(mkdtemp(dir.data()), nullptr);
    dir_ = dir;
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  // Binds a socket at `path`, as the gRPC server does.
  static int Bind(const std::string& path) {
    int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    // addr starts zeroed and the copy stops one byte short, so the path stays null-terminated.
    std::strncpy(addr.sun_path, path.c_str(), sizeof addr.sun_path - 1);
    EXPECT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    return fd;
  }

  std::string dir_;
  FakeSystem system_;
};

TEST_F(UnixListenerTest, ReservesAUniquePathInTheSocketDirectory) {
  UnixSocketConfig config{.Group = "", .TempDir = "", .socketDir = dir_};
  auto first = UnixListener::New(system_, config);
  ASSERT_TRUE(first.ok()) << first.error().Message();
  // A file already holding the next random name is skipped.
  ASSERT_TRUE(
      std::filesystem::path(first.value()->Address()).filename().string().starts_with("plugin"));
  // The first New used 1000, so the second draws 1001, finds this file and moves on to 1002.
  const std::string taken = dir_ + "/plugin1001";
  {
    std::FILE* f = std::fopen(taken.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
  }
  auto second = UnixListener::New(system_, config);
  ASSERT_TRUE(second.ok());
  EXPECT_EQ(first.value()->Address(), dir_ + "/plugin1000");
  EXPECT_EQ(second.value()->Address(), dir_ + "/plugin1002");
  // Reserving keeps the name alone; the file made to claim it is already gone.
  EXPECT_FALSE(std::filesystem::exists(first.value()->Address()));
  EXPECT_EQ(first.value()->Network(), "unix");
  EXPECT_EQ(first.value()->GRPCAddress(), "unix:" + dir_ + "/plugin1000");
}

TEST_F(UnixListenerTest, FallsBackToTmpdir) {
  system_.env.Set("TMPDIR", dir_);
  // socketDir comes out empty here, so New falls back to TempDirectory, which reads TMPDIR.
  auto listener = UnixListener::New(system_, UnixSocketConfigFromEnv(system_.env));
  ASSERT_TRUE(listener.ok());
  EXPECT_EQ(std::filesystem::path(listener.value()->Address()).parent_path(), dir_);
  EXPECT_EQ(TempDirectory(zestor::MapEnvironment{}), "/tmp");
}

TEST_F(UnixListenerTest, MissingDirectoryFails) {
  UnixSocketConfig config{.Group = "", .TempDir = "", .socketDir = dir_ + "/absent"};
  auto listener = UnixListener::New(system_, config);
  ASSERT_FALSE(listener.ok());
  // The error comes from the first attempt, as only EEXIST leads to another number.
  EXPECT_EQ(listener.error().Message(),
            "open " + dir_ + "/absent/plugin1000: " + std::strerror(ENOENT));
}

TEST_F(UnixListenerTest, TooLongPathFails) {
  // The 100 letters and "/plugin1000" make 111 characters even before dir_ is added, above the 108
  // bytes Linux gives sun_path.
  std::string deep = dir_ + "/" + std::string(100, 'd');
  // The directory must exist, or the open in ReservePath would fail before the length check.
  std::filesystem::create_directory(deep);
  UnixSocketConfig config{.Group = "", .TempDir = "", .socketDir = deep};
  auto listener = UnixListener::New(system_, config);
  ASSERT_FALSE(listener.ok());
  EXPECT_EQ(listener.error().Message(),
            "listen unix " + deep + "/plugin1000: bind: invalid argument");
}

TEST_F(UnixListenerTest, GroupAndPermissionsApplyToTheSocket) {
  // The process's own group is used because an owner may give a file to a group it belongs to
  // without extra privileges.
  const std::string own_gid = std::to_string(::getgid());
  system_.groups["zestorgroup"] = own_gid;
  // The number is parsed directly, while the name goes through the fake's group table first.
  for (const std::string& group : {own_gid, std::string("zestorgroup")}) {
    SCOPED_TRACE(group);
    UnixSocketConfig config{.Group = group, .TempDir = "", .socketDir = dir_};
    auto listener = UnixListener::New(system_, config);
    ASSERT_TRUE(listener.ok()) << listener.error().Message();
    int fd = Bind(listener.value()->Address());
    ASSERT_TRUE(listener.value()->Secure().ok());
    struct stat st {};
    ASSERT_EQ(::stat(listener.value()->Address().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0660u);
    EXPECT_EQ(st.st_gid, ::getgid());
    EXPECT_EQ(st.st_uid, ::getuid());
    listener.value()->Close();
    // The name goes even though fd still holds the socket open.
    EXPECT_FALSE(std::filesystem::exists(listener.value()->Address()));
    ::close(fd);
  }
}

TEST_F(UnixListenerTest, WithoutGroupThePermissionsStayAsCreated) {
  UnixSocketConfig config{.Group = "", .TempDir = "", .socketDir = dir_};
  auto listener = UnixListener::New(system_, config);
  ASSERT_TRUE(listener.ok());
  int fd = Bind(listener.value()->Address());
  // The mode that bind gives depends on the umask, so it is compared before and after and not with
  // a fixed value.
  struct stat before {};
  ASSERT_EQ(::stat(listener.value()->Address().c_str(), &before), 0);
  ASSERT_TRUE(listener.value()->Secure().ok());
  struct stat after {};
  ASSERT_EQ(::stat(listener.value()->Address().c_str(), &after), 0);
  EXPECT_EQ(before.st_mode, after.st_mode);
  ::close(fd);
}

TEST_F(UnixListenerTest, GroupErrors) {
  system_.groups["weird"] = "not-a-number";
  struct Case {
    std::string group;
    std::string message;
  };
  // The first name fails in the lookup; the second is found, but its id does not parse.
  const std::vector<Case> cases = {
      {"nosuchgroup", "failed to find gid from \"nosuchgroup\": group: unknown group nosuchgroup"},
      {"weird",
       "failed to parse \"weird\" group's gid as an integer: parsing \"not-a-number\": invalid "
       "syntax"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.group);
    UnixSocketConfig config{.Group = c.group, .TempDir = "", .socketDir = dir_};
    auto listener = UnixListener::New(system_, config);
    ASSERT_FALSE(listener.ok());
    EXPECT_EQ(listener.error().Message(), c.message);
    // New resolves the group before it reserves a path, so nothing was created.
    EXPECT_TRUE(std::filesystem::is_empty(dir_));
  }
}

}  // namespace
}  // namespace zestor::plugin
