#pragma once

// A text the operator reads, kept in the text tables as its Chinese source and turned into the
// console's language (Qt's translators installed at start) each time it is used. The tables
// mark each source with QT_TRANSLATE_NOOP so that lupdate finds it under the table's context.

#include <QCoreApplication>
#include <QString>

#include <utility>

namespace kcon::core {

class Text {
public:
    constexpr Text() = default;
    constexpr Text(const char* context, const char* source)
        : m_context(context), m_source(source) {}

    // The text in the console's language; the source where no translation applies.
    QString toString() const {
        if (m_source == nullptr || *m_source == '\0') {
            return {};
        }
        return QCoreApplication::translate(m_context, m_source);
    }
    operator QString() const { return toString(); }  // NOLINT: used wherever a QString is

    template <class... Args>
    QString arg(Args&&... args) const {
        return toString().arg(std::forward<Args>(args)...);
    }

    // The untranslated source, for what must not change with the language.
    const char* source() const { return m_source; }

    friend bool operator==(const QString& shown, const Text& text) {
        return shown == text.toString();
    }
    friend bool operator==(QStringView shown, const Text& text) { return shown == text.toString(); }
    friend QString operator+(const Text& left, const QString& right) {
        return left.toString() + right;
    }
    friend QString operator+(const QString& left, const Text& right) {
        return left + right.toString();
    }
    friend QString operator+(const Text& left, const Text& right) {
        return left.toString() + right.toString();
    }

private:
    const char* m_context = "";
    const char* m_source = nullptr;
};

}  // namespace kcon::core
