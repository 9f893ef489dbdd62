/*
 * A set of names that ignores case, kept as a hash table with linear probing. m_entries holds the
 * keys in the order of insertion, and m_slots holds indices into it, with -1 for a free slot. The
 * slot count is a power of two and at most half the slots are used; the masks and the open-ended
 * probe loops depend on both. A key views either the caller's bytes or an array kept in m_owned.
 */
#include "engine/AliasNameSet.h"

#include <QString>

namespace brenmoor::engine {

namespace {

// Leaves bytes from 0x80 up alone, so UTF-8 sequences pass through unchanged.
char asciiLower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c;
}

} // namespace

std::size_t AliasNameSet::hashOf(QByteArrayView key) {
    // FNV-1a over the case-folded bytes.
    std::size_t h = 14695981039346656037ull;
    for (const char c : key) {
        h = (h ^ static_cast<unsigned char>(asciiLower(c))) * 1099511628211ull;
    }
    return h;
}

bool AliasNameSet::sameKey(QByteArrayView a, QByteArrayView b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (asciiLower(a[i]) != asciiLower(b[i])) {
            return false;
        }
    }
    return true;
}

// The result views owned, which must outlive it. ASCII names stay unfolded, as hashOf() and
// sameKey() fold them; other names need full Unicode folding first, so that "Ä" and "ä" give the
// same bytes.
QByteArrayView AliasNameSet::keyOf(QStringView name, QByteArray& owned) {
    bool ascii = true;
    for (const QChar c : name) {
        ascii = ascii && c.unicode() < 0x80;
    }
    owned = ascii ? name.toLatin1() : name.toString().toCaseFolded().toUtf8();
    return owned;
}

// Returns the slot of the key, or the free slot where it belongs. The table must have slots and a
// free one among them, or the loop would not end.
std::size_t AliasNameSet::slotOf(QByteArrayView key, std::size_t hash) const {
    const std::size_t mask = m_slots.size() - 1;
    for (std::size_t s = hash & mask;; s = (s + 1) & mask) {
        const qint32 at = m_slots[s];
        if (at < 0) {
            return s;
        }
        const Entry& e = m_entries[static_cast<std::size_t>(at)];
        if (e.hash == hash && sameKey(e.key, key)) {
            return s;
        }
    }
}

void AliasNameSet::grow(std::size_t slotCount) {
    m_slots.assign(slotCount, -1);
    const std::size_t mask = slotCount - 1;
    for (std::size_t i = 0; i < m_entries.size(); ++i) {
        // The stored hash is enough to place an entry again, and no keys are compared because the
        // entries are already distinct.
        std::size_t s = m_entries[i].hash & mask;
        while (m_slots[s] >= 0) {
            s = (s + 1) & mask;
        }
        m_slots[s] = static_cast<qint32>(i);
    }
}

void AliasNameSet::reserve(qsizetype count) {
    // Twice the count keeps the table half empty: 100 names want 200 slots and get 256.
    const std::size_t wanted = static_cast<std::size_t>(count) * 2;
    std::size_t slotCount = 16;
    while (slotCount < wanted) {
        slotCount *= 2;
    }
    m_entries.reserve(static_cast<std::size_t>(count));
    if (slotCount > m_slots.size()) {
        grow(slotCount);
    }
}

bool AliasNameSet::insertKey(QByteArrayView key, const QByteArray& owned) {
    // Must come before slotOf(), since growing moves the slots. With 16 slots the eighth name
    // still fits (16 > 16 is false), and the ninth grows the table to 32.
    if ((m_entries.size() + 1) * 2 > m_slots.size()) {
        grow(m_slots.empty() ? 16 : m_slots.size() * 2);
    }
    const std::size_t hash = hashOf(key);
    const std::size_t slot = slotOf(key, hash);
    if (m_slots[slot] >= 0) {
        return false;
    }
    if (!owned.isNull()) {
        m_owned.append(owned); // the list may move its elements, never their bytes
        key = m_owned.constLast();
    }
    m_slots[slot] = static_cast<qint32>(m_entries.size());
    m_entries.push_back({key, hash});
    return true;
}

// The bytes are not copied, so they must outlive the set's use of them, and they must be ASCII
// because no Unicode folding happens here.
bool AliasNameSet::insert(QLatin1StringView asciiSlice) {
    return insertKey(QByteArrayView(asciiSlice.data(), asciiSlice.size()), QByteArray());
}

bool AliasNameSet::insert(QStringView name) {
    QByteArray owned;
    const QByteArrayView key = keyOf(name, owned);
    return insertKey(key, owned);
}

bool AliasNameSet::contains(QStringView name) const {
    // Also keeps slotOf() away from a table that has no slots yet.
    if (m_entries.empty()) {
        return false;
    }
    QByteArray owned;
    const QByteArrayView key = keyOf(name, owned);
    return m_slots[slotOf(key, hashOf(key))] >= 0;
}

} // namespace brenmoor::engine
