#pragma once
// The alias names of a configuration, compared without regard to letter case. Plain ASCII
// names are kept as slices of the file's bytes, so loading a large file costs no string per
// alias: an open-addressing table over byte views, with copies only for the few names that
// are not such slices (quoted, added, or holding other letters).

#include <QByteArray>
#include <QByteArrayView>
#include <QLatin1StringView>
#include <QList>
#include <QStringView>
#include <cstddef>
#include <vector>

namespace brenmoor::engine {

class AliasNameSet {
public:
    // Adds a name that is plain ASCII and whose bytes outlive this set and every copy of it
    // (a slice of a QByteArray that the owner keeps unchanged). False when a name that
    // differs only in letter case is already there.
    bool insert(QLatin1StringView asciiSlice);
    // Adds any name; it is copied.
    bool insert(QStringView name);
    bool contains(QStringView name) const;
    bool isEmpty() const { return m_entries.empty(); }
    void reserve(qsizetype count);

private:
    // key holds the name itself when it is ASCII, else its case-folded form in UTF-8;
    // either way the ASCII-lowered key is the case-folded name.
    struct Entry {
        QByteArrayView key;
        std::size_t hash = 0;
    };

    static std::size_t hashOf(QByteArrayView key);
    static bool sameKey(QByteArrayView a, QByteArrayView b);
    // The key of any name; owned is set when it could not be a view of name.
    static QByteArrayView keyOf(QStringView name, QByteArray& owned);
    bool insertKey(QByteArrayView key, const QByteArray& owned);
    // Where key is, or the free slot where it would go.
    std::size_t slotOf(QByteArrayView key, std::size_t hash) const;
    void grow(std::size_t slotCount);

    std::vector<Entry> m_entries;
    std::vector<qint32> m_slots; // index into m_entries, -1 when free; a power of two long
    QList<QByteArray> m_owned;   // keys that are not slices of the owner's bytes
};

} // namespace brenmoor::engine
