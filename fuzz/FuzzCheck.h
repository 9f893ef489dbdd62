#pragma once
// What every fuzz target shares: the input as bytes, and a broken property as a crash that
// libFuzzer reports and keeps the input of.

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace brenmoor::fuzz {

inline QByteArray bytesOf(const std::uint8_t* data, std::size_t size) {
    return QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
}

inline void require(bool holds, const char* property) {
    if (!holds) {
        std::fprintf(stderr, "broken property: %s\n", property);
        std::abort();
    }
}

// Like require, showing the two texts that should have been equal.
inline void requireEqual(const QString& got, const QString& expected, const char* property) {
    if (got != expected) {
        std::fprintf(stderr, "got:      \"%s\"\nexpected: \"%s\"\n", qPrintable(got), qPrintable(expected));
        require(false, property);
    }
}

} // namespace brenmoor::fuzz
