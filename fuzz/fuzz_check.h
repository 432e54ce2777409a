#pragma once

// Invariant checks of the fuzz targets: a broken invariant aborts, so libFuzzer keeps the
// input as a crash, whatever the build type says about assert().

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#define KCON_FUZZ_CHECK(condition)                                                                 \
    do {                                                                                           \
        if (!(condition)) {                                                                        \
            std::fprintf(stderr, "%s:%d: invariant broken: %s\n", __FILE__, __LINE__, #condition); \
            std::abort();                                                                          \
        }                                                                                          \
    } while (false)

namespace kcon::fuzz {

// A copy of the input in a heap block of exactly its size, with no terminator after it:
// AddressSanitizer then stops any read past the end.
template <typename T>
class ExactBuffer {
public:
    ExactBuffer(const T* data, std::size_t count)
        : m_data(std::make_unique<T[]>(count)), m_count(count) {
        if (count > 0) {
            std::memcpy(m_data.get(), data, count * sizeof(T));
        }
    }
    const T* data() const { return m_data.get(); }
    std::size_t size() const { return m_count; }

private:
    std::unique_ptr<T[]> m_data;
    std::size_t m_count;
};

}  // namespace kcon::fuzz
