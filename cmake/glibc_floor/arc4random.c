// arc4random for the static release build.
//
// glibc added arc4random in 2.36, and the static libstdc++ of this toolchain
// calls it from std::random_device. Linked against glibc's, the executable
// would refuse to start on a C library older than 2.36; this definition,
// which the linker prefers to the shared library's, keeps the floor at 2.34.
// It reads the kernel's random source through getrandom(2) (glibc 2.25) and,
// like glibc's own, never returns without random bytes: it aborts if the
// kernel cannot give any.
#include <errno.h>
#include <stdint.h>
#include <stdlib.h>
#include <sys/random.h>

uint32_t arc4random(void) {
  uint32_t value;
  unsigned char* out = (unsigned char*)&value;
  size_t filled = 0;
  while (filled < sizeof value) {
    const ssize_t got = getrandom(out + filled, sizeof value - filled, 0);
    if (got > 0) {
      filled += (size_t)got;
    } else if (got < 0 && errno != EINTR) {
      abort();
    }
  }
  return value;
}
