#pragma once

// Received bytes not cut into blocks yet, and when each read of them came: the link and the
// receive statistics both cut blocks out of such a buffer and time each block by its read.

#include <QByteArray>

#include <chrono>
#include <deque>

namespace kcon::datatests {

struct PendingRead {
    qsizetype end;  // offset in the pending bytes just past this read's bytes
    std::chrono::milliseconds at;
};

// When the read that brought the byte at `offset` came; `last` past the reads' end.
inline std::chrono::milliseconds readTimeOf(const std::deque<PendingRead>& reads, qsizetype offset,
                                            std::chrono::milliseconds last) {
    for (const PendingRead& read : reads) {
        if (offset < read.end) {
            return read.at;
        }
    }
    return last;
}

// The first `bytes` of `pending` taken away, and the reads they were with them.
inline void dropPending(QByteArray& pending, std::deque<PendingRead>& reads, qsizetype bytes) {
    if (bytes <= 0) {
        return;
    }
    pending.remove(0, bytes);
    for (PendingRead& read : reads) {
        read.end -= bytes;
    }
    while (!reads.empty() && reads.front().end <= 0) {
        reads.pop_front();
    }
}

}  // namespace kcon::datatests
