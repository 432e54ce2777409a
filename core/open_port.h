#pragma once

// `opencomport`: opens the console's port with a speed and a data-bit choice, asking the
// operator for another port number when the chosen one does not exist or is in use.

#include <QString>

namespace kcon::ui {
class Toolkit;
}

namespace kcon::core {

struct SharedState;
class SerialLink;

// The leading decimal digits of an answer to the port prompt; 0 when it has none.
int portNumberFromAnswer(const QString& answer);

// portNumber is updated (and `portnum` with it) when the operator names another port. Returns
// whether the port is open. An empty or cancelled answer ends the program: the result is then
// false and toolkit.isQuitting() is true.
bool opencomport(SerialLink& link, SharedState& state, ui::Toolkit& toolkit, QString& portNumber,
                 const QString& speed, const QString& parityChoice);

}  // namespace kcon::core
