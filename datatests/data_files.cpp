/*
 * Builds the three standard test patterns and holds the rules that turn a data file's bytes into
 * send bytes or display text. The patterns are made once, on the first call to standardData; the
 * table it returns is what standardDataFor picks from and what writeStandardFiles writes, one file
 * per entry. groupRead gives the bytes the senders write, fieldRead the text the displays show,
 * and lineRead with lineReadBytes the text and bytes of continuous sending. The rules can disagree
 * on the same file.
 */
#include "datatests/data_files.h"

#include "core/hex_text.h"
#include "core/main_window_texts.h"
#include "core/texts.h"
#include "datatests/data_files_texts.h"
#include "ui/toolkit.h"

#include <QStringList>

namespace kcon::datatests {

namespace {

// Sixteen values 0x00, 0x11 ... 0xFF: the 192-byte pattern repeats each six times, twice over,
// with one 0xFF short at the end.
QString pattern192() {
    QByteArray bytes;
    for (int pass = 0; pass < 2; ++pass) {
        for (int k = 0; k < 16; ++k) {
            // 0x11 * k runs from 0x00 to 0xFF as k goes from 0 to 15.
            bytes.append(6, static_cast<char>(0x11 * k));
        }
    }
    // 2 passes of 16 values of 6 bytes make 192; dropping the last gives 191, one short of the
    // caption's length.
    bytes.chop(1);
    return core::toHexColon(bytes);
}

QString pattern48() {
    QByteArray bytes;
    for (const int value : {0x00, 0x11, 0x22, 0x33, 0x44, 0xAA, 0xBB}) {
        bytes.append(6, static_cast<char>(value));
    }
    // Seven values of 6 bytes make 42, and five 0xDD bring it to 47.
    bytes.append(5, static_cast<char>(0xDD));
    return core::toHexColon(bytes);
}

QString pattern20() {
    QByteArray bytes;
    // 0x00 through 0x12 is 19 bytes.
    for (int value = 0x00; value <= 0x12; ++value) {
        bytes.append(static_cast<char>(value));
    }
    return core::toHexColon(bytes);
}

bool isLineBreak(char c) {
    return c == '\r' || c == '\n';
}

}  // namespace

const std::array<StandardData, 3>& standardData() {
    // A function-local static: built on the first call and shared after, so the patterns are
    // computed once.
    static const std::array<StandardData, 3> table = {{
        {0, core::main_texts::kLengthCaptions[0], QStringLiteral("stand20.mak"), pattern20()},
        {1, core::main_texts::kLengthCaptions[1], QStringLiteral("stand48.mak"), pattern48()},
        {2, core::main_texts::kLengthCaptions[2], QStringLiteral("stand192.mak"), pattern192()},
    }};
    return table;
}

const StandardData& standardDataFor(std::int16_t standlen) {
    const auto& table = standardData();
    return standlen >= 0 && standlen < std::int16_t(table.size()) ? table[standlen] : table[0];
}

QByteArray groupRead(QByteArrayView file) {
    // A tail shorter than three bytes adds nothing: "00:11:\r\n" has 8 bytes and 8 / 3 = 2, so
    // 0x00 and 0x11 are read and the CR LF is left over; "0A:1B" without its last colon gives only
    // 0x0A.
    const qsizetype count = file.size() / 3;
    QByteArray bytes(count, Qt::Uninitialized);
    for (qsizetype k = 0; k < count; ++k) {
        const auto digit = [&](qsizetype at) {
            return core::ascda(static_cast<unsigned char>(file[at]));
        };
        // The group's first character gives the high four bits, the second the low four.
        bytes[k] = static_cast<char>(16 * digit(3 * k) + digit(3 * k + 1));
    }
    return bytes;
}

QString fieldRead(QByteArrayView file) {
    QByteArray joined;
    qsizetype at = 0;
    const qsizetype end = file.size();
    // Example: "\"00:11:\"\r\n" is one quoted field whose content is 00:11:; the closing quote is
    // stepped over, CR LF counts as one break, and the result is "00:11:". An empty field adds
    // nothing.
    while (at < end) {
        while (at < end && file[at] == ' ') {
            ++at;
        }
        if (at < end && file[at] == '"') {
            const qsizetype close = file.indexOf('"', at + 1);
            // An unclosed quote runs to the end of the file.
            const qsizetype stop = close < 0 ? end : close;
            joined.append(file.sliced(at + 1, stop - at - 1));
            // at rests on the closing quote, which the loop below steps over along with anything
            // else before the delimiter.
            at = stop;
            // Whatever stands between the closing quote and the delimiter is not part of it.
            while (at < end && file[at] != ',' && !isLineBreak(file[at])) {
                ++at;
            }
        } else {
            const qsizetype start = at;
            while (at < end && file[at] != ',' && !isLineBreak(file[at])) {
                ++at;
            }
            joined.append(file.sliced(start, at - start));
        }
        if (at < end) {
            // CR LF ends one field, not two.
            if (file[at] == '\r' && at + 1 < end && file[at + 1] == '\n') {
                ++at;
            }
            // Steps over the delimiter; at the end the outer loop stops, so a trailing comma or
            // break opens no further field.
            ++at;
        }
    }
    return QString::fromUtf8(joined);
}

QString lineRead(QByteArrayView file) {
    QByteArray joined;
    joined.reserve(file.size());
    // Every CR and LF is dropped wherever it stands, not only at line ends.
    for (const char c : file) {
        if (!isLineBreak(c)) {
            joined.append(c);
        }
    }
    return QString::fromUtf8(joined);
}

QByteArray lineReadBytes(QStringView text) {
    // Lengths divided by 3 never end in .5, so rounding is plain.
    const qsizetype count = (text.size() + 1) / 3;
    return core::fromHexColon(text, int(count));
}

QString createDefaultUserData(ui::Toolkit& toolkit, const core::WorkFiles& files) {
    // The notice comes before the write and is shown even when the write then fails.
    toolkit.messageBox(data_texts::kDefaultUserDataNotice, core::texts::kTitleHint,
                       ui::MessageIcon::Information);
    const QString reason = files.writeLine(
        kUserDataFile, QByteArray(kDefaultUserData.data(), kDefaultUserData.size()));
    return reason.isEmpty() ? QString() : core::writeFailureMessage(files, kUserDataFile, reason);
}

QStringList writeStandardFiles(const core::WorkFiles& files) {
    QStringList failures;
    for (const StandardData& data : standardData()) {
        // Hex-colon text is ASCII, so Latin-1 keeps every character; a file that fails does not
        // stop the others from being tried.
        const QString reason = files.writeLine(data.fileName, data.text.toLatin1());
        if (!reason.isEmpty()) {
            failures << core::writeFailureMessage(files, data.fileName, reason);
        }
    }
    return failures;
}

}  // namespace kcon::datatests
