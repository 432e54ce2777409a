#pragma once

// kcon-cli's progress lines during a link test, on standard error: blocks sent of the total,
// elapsed and remaining time, the packet and bit error rates since the line before and in
// total. Standard output keeps only the final report.

#include "app/cli_options.h"
#include "datatests/link_statistics.h"
#include "ui/toolkit.h"

#include <QString>

#include <functional>
#include <memory>

namespace kcon::app {

// The figures of one progress line: what happened since the line before and in total.
QString progressLine(const datatests::LinkFigures& total, const datatests::LinkFigures& before,
                     const LinkTestOptions& test, ui::Millis elapsed);

class LinkProgress {
public:
    using Statistics = std::function<const datatests::LinkStatistics*()>;

    // Prints every `test.progressEvery`, or every kDefaultEvery when that is not given and
    // someone watches standard error.
    LinkProgress(ui::Toolkit& toolkit, const LinkTestOptions& test, bool errIsTerminal,
                 std::function<void(const QString&)> say);
    ~LinkProgress();
    LinkProgress(const LinkProgress&) = delete;
    LinkProgress& operator=(const LinkProgress&) = delete;

    // From now on; `statistics` gives the run's figures at each line (null: none yet).
    void start(Statistics statistics);
    void stop();

    static constexpr ui::Millis kDefaultEvery{10000};

private:
    void tick();

    ui::Toolkit& m_toolkit;
    const LinkTestOptions& m_test;
    std::function<void(const QString&)> m_say;
    std::unique_ptr<ui::Timer> m_timer;
    Statistics m_statistics;
    ui::Millis m_start{0};
    datatests::LinkFigures m_before;
};

}  // namespace kcon::app
