/*
 * Builds a minimal root directory for one executable and checks whether this process may use such
 * a root. MakeBareRoot reads the interpreter and direct needs from the ELF file, then asks the
 * loader for the complete list, and refuses names outside the C library at both stages. Only then
 * does it add /tmp and the device nodes. WhyNoBareRoot tries the privileged steps, mknod and
 * chroot, on a scratch directory, so a caller can skip the work beforehand.
 */
#include "tests/release/bare_root.h"

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <sstream>

#include "common/text.h"
#include "tests/release/elf_dependencies.h"
#include "tools/host/plugin_process.h"

namespace zestor::release {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Must follow the failed call directly, since another library call may overwrite errno.
zestor::Error Errno(const std::string& what) {
  return zestor::Error::New(what + ": " + std::strerror(errno));
}

// Shared object names to the files the loader would load for them.
using LibraryPaths = std::map<std::string, std::string>;

// The loader's own answer to where each shared object of `executable` is
// (`INTERPRETER --list`, the listing ldd prints): name to path, for every
// object it would load, those the listed objects need included.
zestor::Result<LibraryPaths> LoaderPaths(const std::string& interpreter,
                                         const std::string& executable) {
  ZESTOR_ASSIGN_OR_RETURN(std::unique_ptr<host::PluginProcess> loader,
                          host::PluginProcess::Start({interpreter, {"--list", executable}, {}}));
  const std::optional<host::ExitStatus> status = loader->Wait(30s);
  // No status means the loader was still running after 30 seconds. That, an end by signal and a
  // non-zero code are all reported as failure.
  if (!status || !status->exited || status->code != 0) {
    return zestor::Error::New(interpreter + " --list " + executable +
                              " failed: " + zestor::Quote(loader->Stderr()));
  }
  LibraryPaths paths;
  std::istringstream lines(loader->Stdout());
  for (std::string line; std::getline(lines, line);) {
    const size_t arrow = line.find(" => ");
    if (arrow == std::string::npos) continue;  // the vDSO and the loader itself
    // A line such as "libc.so.6 => /lib/libc.so.6 (0x7f00)" gives the name "libc.so.6" and the
    // path "/lib/libc.so.6"; the load address is cut off at " (".
    const size_t begin = line.find_first_not_of(" \t");
    const std::string name = line.substr(begin, arrow - begin);
    std::string path = line.substr(arrow + 4);
    path = path.substr(0, path.find(" ("));
    // For a library it cannot find, the loader prints "not found" in place of a path, which fails
    // the test for a leading slash.
    if (path.empty() || path[0] != '/') {
      return zestor::Error::New("the loader finds no " + name + ": " + zestor::Quote(line));
    }
    paths[name] = path;
  }
  return paths;
}

// Copies the file that `source` names (following links) to the same path
// under `root`, creating the directories on the way as real directories.
zestor::Error CopyInto(const std::string& root, const std::string& source) {
  // Without relative_path the absolute source would replace the root in the join, and the target
  // would be the source file itself.
  const fs::path target = fs::path(root) / fs::path(source).relative_path();
  std::error_code error;
  fs::create_directories(target.parent_path(), error);
  // Each step runs only while the error is still clear, so the message reports the first failure.
  if (!error) fs::copy_file(source, target, fs::copy_options::overwrite_existing, error);
  if (!error) fs::permissions(target, fs::perms(0755), error);
  if (error) return zestor::Error::New("copying " + source + ": " + error.message());
  return {};
}

zestor::Error MakeDevice(const std::string& path, unsigned major, unsigned minor) {
  if (mknod(path.c_str(), S_IFCHR | 0666, makedev(major, minor)) != 0)
    return Errno("mknod " + path);
  // The umask may have removed bits from the mode given to mknod; chmod sets it exactly.
  if (chmod(path.c_str(), 0666) != 0) return Errno("chmod " + path);
  return {};
}

}  // namespace

bool IsCLibraryFile(const std::string& name) {
  // The trailing "so." keeps longer names out: "libc.so.6" matches, "libcrypto.so.3" does not. The
  // loader's prefix is left open because its name goes on with the architecture.
  for (const char* prefix : {"libc.so.", "libm.so.", "libpthread.so.", "libdl.so.", "librt.so.",
                             "libgcc_s.so.", "ld-linux"}) {
    if (name.rfind(prefix, 0) == 0) return true;
  }
  return false;
}

std::optional<std::string> WhyNoBareRoot(const std::string& scratch_dir) {
  const std::string node = scratch_dir + "/null";
  // The scratch directory must not hold an entry called "null" yet, or mknod fails for that
  // reason.
  if (mknod(node.c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0) {
    return std::string("making a device node: ") + std::strerror(errno);
  }
  unlink(node.c_str());
  const pid_t pid = fork();
  if (pid < 0) return std::string("fork: ") + std::strerror(errno);
  // The chroot happens in a child so that this process keeps its own root. The child passes errno
  // back as its exit status, which holds 8 bits, and _exit avoids running the parent's exit
  // handlers or flushing its buffers a second time.
  if (pid == 0) _exit(chroot(scratch_dir.c_str()) == 0 ? 0 : errno & 0xff);
  int raw = 0;
  // A signal may interrupt the wait; the child still has to be collected.
  while (waitpid(pid, &raw, 0) < 0 && errno == EINTR) {
  }
  if (!WIFEXITED(raw)) return std::string("the chroot probe did not exit");
  if (WEXITSTATUS(raw) != 0) return std::string("chroot: ") + std::strerror(WEXITSTATUS(raw));
  return std::nullopt;
}

zestor::Result<BareRoot> MakeBareRoot(const std::string& executable) {
  ZESTOR_ASSIGN_OR_RETURN(ElfDependencies dependencies, ReadElfDependencies(executable));
  if (dependencies.interpreter.empty()) {
    return zestor::Error::New(executable + " has no program interpreter");
  }
  // Direct needs are checked before the loader is run, so an unsuitable executable is refused
  // early and by name.
  for (const std::string& name : dependencies.needed) {
    if (!IsCLibraryFile(name)) {
      return zestor::Error::New(executable + " needs " + name + ", which is not a C library file");
    }
  }
  ZESTOR_ASSIGN_OR_RETURN(LibraryPaths paths, LoaderPaths(dependencies.interpreter, executable));
  // The ELF file lists needed objects by bare name but the interpreter by full path, so the
  // comparison below uses the file name alone.
  const std::string loader_name = fs::path(dependencies.interpreter).filename().string();
  for (const std::string& name : dependencies.needed) {
    // The loader is the program interpreter, already in the root.
    if (paths.count(name) == 0 && name != loader_name) {
      return zestor::Error::New("the loader does not list " + name);
    }
  }

  ZESTOR_ASSIGN_OR_RETURN(host::TempDir dir, host::TempDir::Make("zestor-bare-root-"));
  // For "/opt/app/provider" the path inside the root is "/provider". Its leading slash lets it be
  // appended to the directory directly.
  BareRoot root{std::move(dir), "/" + fs::path(executable).filename().string(), {}};
  const std::string& top = root.dir.path();
  std::error_code error;
  fs::copy_file(executable, top + root.executable, error);
  if (error) return zestor::Error::New("copying " + executable + ": " + error.message());
  if (chmod((top + root.executable).c_str(), 0755) != 0) return Errno("chmod");
  root.files.push_back(root.executable);
  // The kernel opens the interpreter at the path written in the executable, so after chroot it
  // must be found at that same path.
  ZESTOR_RETURN_IF_ERROR(CopyInto(top, dependencies.interpreter));
  root.files.push_back(dependencies.interpreter);
  for (const auto& [name, path] : paths) {
    // What the listed libraries need in turn is listed too; it must be the
    // C library as well.
    if (!IsCLibraryFile(name)) {
      return zestor::Error::New("the loader would load " + name + ", not a C library file");
    }
    ZESTOR_RETURN_IF_ERROR(CopyInto(top, path));
    root.files.push_back(path);
  }

  if (mkdir((top + "/tmp").c_str(), 0700) != 0) return Errno("mkdir /tmp");
  // mkdir's mode is subject to the umask, so the world-writable mode with the sticky bit is set
  // separately.
  if (chmod((top + "/tmp").c_str(), 01777) != 0) return Errno("chmod /tmp");
  if (mkdir((top + "/dev").c_str(), 0755) != 0) return Errno("mkdir /dev");
  // On Linux, character device 1,3 is the null device and 1,9 is urandom.
  ZESTOR_RETURN_IF_ERROR(MakeDevice(top + "/dev/null", 1, 3));
  ZESTOR_RETURN_IF_ERROR(MakeDevice(top + "/dev/urandom", 1, 9));
  return root;
}

}  // namespace zestor::release
