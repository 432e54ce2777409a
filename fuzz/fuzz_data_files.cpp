// The three reading rules of the data files, over arbitrary file bytes.

#include "datatests/data_files.h"
#include "fuzz/fuzz_check.h"

#include <QByteArrayView>
#include <QStringView>

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace kcon;
    const fuzz::ExactBuffer<char> file(reinterpret_cast<const char*>(data), size);
    const QByteArrayView view(file.data(), qsizetype(file.size()));
    const qsizetype length = view.size();

    KCON_FUZZ_CHECK(datatests::groupRead(view).size() == length / 3);

    // Field read drops quotes, commas, line breaks and leading spaces: it never adds a byte.
    // The bytes are read as UTF-8, which never makes more UTF-16 units than bytes.
    KCON_FUZZ_CHECK(datatests::fieldRead(view).size() <= length);

    const QString line = datatests::lineRead(view);
    KCON_FUZZ_CHECK(line.size() <= length);

    // The bytes of a line-read text: round(length / 3), read from a view of exactly that text.
    const fuzz::ExactBuffer<char16_t> text(reinterpret_cast<const char16_t*>(line.utf16()),
                                           std::size_t(line.size()));
    const QStringView textView(text.data(), qsizetype(text.size()));
    KCON_FUZZ_CHECK(datatests::lineReadBytes(textView).size() == (textView.size() + 1) / 3);

    // The same rule over arbitrary UTF-16 units, odd bytes and lone surrogates included.
    const fuzz::ExactBuffer<char16_t> units(reinterpret_cast<const char16_t*>(data), size / 2);
    const QStringView unitsView(units.data(), qsizetype(units.size()));
    KCON_FUZZ_CHECK(datatests::lineReadBytes(unitsView).size() == (unitsView.size() + 1) / 3);
    return 0;
}
