#pragma once

// The data files of the data tests: the standard data in three lengths, rewritten at every
// start, and the operator's user data. Each holds one line of hex-colon text and CR LF.
//
// The three reading rules are plain functions over a file's bytes, so they can be checked (and
// fed arbitrary input) without a window or a file.

#include "core/text.h"
#include "core/work_files.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <array>
#include <cstdint>

namespace kcon::ui {
class Toolkit;
}

namespace kcon::datatests {

inline const QString kUserDataFile = QStringLiteral("userdata3.mak");
// Written when the continuous-send window finds no user data.
inline constexpr QLatin1StringView kDefaultUserData{"00:11:"};

// The built-in test pattern, one entry per `standlen`. Each is one byte short of the length in
// its caption: the module's block lengths count a byte the console does not send.
struct StandardData {
    std::int16_t standlen;
    core::Text caption;  // the length menu's item and the data-length field, "20字节"
    QString fileName;    // "stand20.mak"
    QString text;        // hex-colon text
};
const std::array<StandardData, 3>& standardData();
// The entry `standlen` selects; an out-of-range value selects the 20-byte data.
const StandardData& standardDataFor(std::int16_t standlen);

// Group read (the senders): N = floor(L / 3) bytes, byte k from file bytes 3k and 3k+1 by the
// hex digit value (anything but 0-9 and A-F reads 0); the third byte of each group and a shorter
// tail are ignored.
QByteArray groupRead(QByteArrayView file);
// Field read (the displays): fields end at a comma or a line break and are joined; the comma is
// dropped, leading spaces of a field are skipped, and a field that starts with a double quote
// runs to the next one, both quotes dropped.
QString fieldRead(QByteArrayView file);
// Line read (continuous sending): the lines joined without separators.
QString lineRead(QByteArrayView file);
// The bytes of a line-read text: round(length / 3) bytes, byte k from the characters at 1-based
// positions 3k+1 and 3k+2.
QByteArray lineReadBytes(QStringView text);

// Creates the default user data for a window that finds no user data file: the operator is told
// first (提示, OK only), then the file gets the line "00:11:". Returns the failure message when
// the file could not be written, empty when it was.
QString createDefaultUserData(ui::Toolkit& toolkit, const core::WorkFiles& files);

// Writes the three standard data files, in table order. Returns the failure messages, one per
// file that could not be written (empty when all were written).
QStringList writeStandardFiles(const core::WorkFiles& files);

}  // namespace kcon::datatests
