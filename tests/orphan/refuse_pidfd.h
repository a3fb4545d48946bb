// RefusePidfd: makes the kernel refuse pidfd_open (ENOSYS, as a kernel
// before Linux 5.3 does) for the calling process and everything it runs
// afterwards, through a seccomp filter. Meant for a child between fork and
// exec: it makes only async-signal-safe calls.
#pragma once

namespace zestor::orphan {

// False when the filter could not be installed.
bool RefusePidfd();

}  // namespace zestor::orphan
