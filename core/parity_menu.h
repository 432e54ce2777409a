#pragma once

// The parity items of "生产参数设置&P": each applies `comrate` with its parity letter to the
// port and shows the resulting settings in the caption. They change nothing else, so the next
// data-bits reply puts the saved settings back.

namespace kcon::core {

struct SharedState;
class SerialLink;
class MainWindow;

void connectParityMenu(MainWindow& main, SerialLink& link, const SharedState& state);

}  // namespace kcon::core
