#pragma once

// A full disk on demand: while a FileSizeLimit lives, every write of this process stops after
// the given number of bytes in a file (RLIMIT_FSIZE, which binds root as well as anyone, unlike
// a read-only directory). The signal the kernel sends for it is ignored, so the write fails
// with EFBIG instead of ending the test.

#include <csignal>

#include <sys/resource.h>

namespace kcon::testing {

class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &m_saved);
        rlimit tight = m_saved;
        tight.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &tight);
    }
    ~FileSizeLimit() { setrlimit(RLIMIT_FSIZE, &m_saved); }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit m_saved{};
};

}  // namespace kcon::testing
