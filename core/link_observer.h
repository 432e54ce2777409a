#pragma once

// What happens on the serial line, as the parts that act report it: the link its writes, reads
// and line changes, the senders what a block of writes is, the reply parser what it made of the
// bytes it read. The link monitor listens; with nobody listening each report is one pointer
// test.

#include <QByteArray>
#include <QString>

namespace kcon::core {

// What the reply parser made of the bytes read since its last report.
enum class Reading {
    Reply,       // a reply recognised, with its value
    Data,        // plain bytes, shown in the receive area
    Dropped,     // bytes the parser skipped (not a frame's start, an unknown code)
    Incomplete,  // the start of a reply the parser gave up on (the parser was reset)
};

class LinkObserver {
public:
    virtual ~LinkObserver() = default;
    virtual void portOpened(const QString& device, const QString& settings) = 0;
    virtual void portClosed() = 0;
    // DTR or RTS changed (as the link keeps them, also while the port is closed).
    virtual void lineChanged(bool dtr, bool rts) = 0;
    virtual void written(const QByteArray& bytes, bool dtr, bool rts) = 0;
    virtual void read(const QByteArray& bytes) = 0;
    // The writes up to blockEnded() are one block of data, named `what`.
    virtual void blockBegun(const QString& what) = 0;
    virtual void blockEnded() = 0;
    // The bytes read since the last report, as the parser understood them; the last `unparsed`
    // of them are not part of it (the parser looks at them again) and wait for the next report.
    virtual void understood(Reading reading, const QString& meaning, qsizetype unparsed = 0) = 0;
};

// Names the writes of its lifetime as one block for whoever observes the link then. `what`
// (a callable giving the name) runs only when somebody does.
template <class Link>
class ObservedBlock {
public:
    template <class Describe>
    ObservedBlock(Link& link, Describe what) : m_link(link) {
        if (LinkObserver* observer = m_link.observer()) {
            observer->blockBegun(what());
        }
    }
    ~ObservedBlock() {
        if (LinkObserver* observer = m_link.observer()) {
            observer->blockEnded();
        }
    }
    ObservedBlock(const ObservedBlock&) = delete;
    ObservedBlock& operator=(const ObservedBlock&) = delete;

private:
    Link& m_link;
};

}  // namespace kcon::core
