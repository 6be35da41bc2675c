#pragma once

#include "platform/plist/Value.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <initializer_list>
#include <iterator>
#include <utility>

namespace hrl {

// A dictionary of property-list values in key order, kept as one array of entries: a record
// of a few keys is one block, copied in one piece when it changes. Its interface is QMap's
// (iterators with key() and value(), insert overwrites, a const operator[] answers a copy),
// but like any array, inserting or removing moves the entries after the place changed, so
// references and iterators into a dictionary do not survive changing it.
class Dict {
public:
    using key_type = QString;
    using mapped_type = Value;
    using size_type = qsizetype;
    using Entry = std::pair<QString, Value>;

    template <bool Const> class Iterator {
    public:
        using iterator_category = std::random_access_iterator_tag;
        using difference_type = qsizetype;
        using value_type = Value;
        using pointer = std::conditional_t<Const, const Value*, Value*>;
        using reference = std::conditional_t<Const, const Value&, Value&>;
        using EntryPointer = std::conditional_t<Const, const Entry*, Entry*>;

        Iterator() = default;
        explicit Iterator(EntryPointer e) : m_e(e) {}
        // A mutable iterator converts to a const one, as QMap's do.
        template <bool C = Const, typename = std::enable_if_t<C>>
        Iterator(const Iterator<false>& other) : m_e(other.entry()) {}

        const QString& key() const { return m_e->first; }
        reference value() const { return m_e->second; }
        reference operator*() const { return m_e->second; }
        pointer operator->() const { return &m_e->second; }
        EntryPointer entry() const { return m_e; }

        Iterator& operator++() { ++m_e; return *this; }
        Iterator operator++(int) { Iterator i = *this; ++m_e; return i; }
        Iterator& operator--() { --m_e; return *this; }
        Iterator operator--(int) { Iterator i = *this; --m_e; return i; }
        Iterator& operator+=(difference_type n) { m_e += n; return *this; }
        Iterator& operator-=(difference_type n) { m_e -= n; return *this; }
        friend Iterator operator+(Iterator i, difference_type n) { return i += n; }
        friend Iterator operator-(Iterator i, difference_type n) { return i -= n; }
        friend difference_type operator-(const Iterator& a, const Iterator& b) { return a.m_e - b.m_e; }
        template <bool C> bool operator==(const Iterator<C>& o) const { return m_e == o.entry(); }
        template <bool C> bool operator!=(const Iterator<C>& o) const { return m_e != o.entry(); }
        template <bool C> bool operator<(const Iterator<C>& o) const { return m_e < o.entry(); }

    private:
        EntryPointer m_e = nullptr;
    };
    using iterator = Iterator<false>;
    using const_iterator = Iterator<true>;

    Dict() = default;
    // The dictionary of `entries` in any order, moved out of the list (which stays for reuse):
    // of entries with equal keys the first stays, and the keys of the others are appended to
    // *dropped.
    static Dict fromEntries(QList<Entry>& entries, QStringList* dropped = nullptr);
    // Later entries of an equal key replace earlier ones, as inserting them in turn would.
    Dict(std::initializer_list<Entry> entries) {
        for (const Entry& e : entries)
            insert(e.first, e.second);
    }

    qsizetype size() const { return m_entries.size(); }
    qsizetype count() const { return m_entries.size(); }
    bool isEmpty() const { return m_entries.isEmpty(); }
    bool empty() const { return m_entries.isEmpty(); }
    void clear() { m_entries.clear(); }
    void reserve(qsizetype n) { m_entries.reserve(n); }
    // Gives back what growing by appending reserved beyond the entries.
    void squeeze() { m_entries.squeeze(); }

    bool isSharedWith(const Dict& other) const { return m_entries.isSharedWith(other.m_entries); }

    bool contains(const QString& key) const { return constFind(key) != constEnd(); }
    Value value(const QString& key, const Value& fallback = Value()) const {
        const auto it = constFind(key);
        return it == constEnd() ? fallback : *it;
    }
    // The same for a key named by a constant, without making a string of it first.
    Value value(QLatin1String key, const Value& fallback = Value()) const {
        const qsizetype at = indexOf(key);
        return at < 0 ? fallback : m_entries.at(at).second;
    }
    Value operator[](const QString& key) const { return value(key); }
    // The value of `key`, inserted null when absent.
    Value& operator[](const QString& key) {
        const qsizetype at = lowerBound(key);
        if (at == size() || m_entries.at(at).first != key)
            m_entries.insert(at, Entry(key, Value()));
        return m_entries[at].second;
    }

    iterator insert(const QString& key, const Value& value) { return insert(QString(key), Value(value)); }
    iterator insert(QString&& key, Value&& value) {
        // Entries read or built in key order go at the end without a search.
        const qsizetype at = !isEmpty() && m_entries.constLast().first < key ? size() : lowerBound(key);
        return placeAt(at, std::move(key), std::move(value));
    }
    // As insert(key, value), looking first right before `hint`.
    iterator insert(const_iterator hint, const QString& key, const Value& value) {
        return insert(hint, QString(key), Value(value));
    }
    iterator insert(const_iterator hint, QString&& key, Value&& value) {
        const qsizetype at = hint.entry() - m_entries.constData();
        if ((at == 0 || m_entries.at(at - 1).first < key) && (at == size() || key < m_entries.at(at).first))
            return placeAt(at, std::move(key), std::move(value));
        return insert(std::move(key), std::move(value));
    }
    // Every entry of `other`, replacing those of equal keys.
    void insert(const Dict& other) {
        for (const Entry& e : other.m_entries)
            insert(e.first, e.second);
    }

    qsizetype remove(const QString& key) {
        const qsizetype at = indexOf(key);
        if (at < 0)
            return 0;
        m_entries.removeAt(at);
        return 1;
    }
    Value take(const QString& key) {
        const qsizetype at = indexOf(key);
        if (at < 0)
            return Value();
        Value v = std::move(m_entries[at].second);
        m_entries.removeAt(at);
        return v;
    }
    iterator erase(const_iterator it) {
        const qsizetype at = it.entry() - m_entries.constData();
        m_entries.removeAt(at);
        return begin() + at;
    }

    iterator find(const QString& key) {
        const qsizetype at = indexOf(key);
        return at < 0 ? end() : begin() + at;
    }
    const_iterator find(const QString& key) const { return constFind(key); }
    const_iterator constFind(const QString& key) const {
        const qsizetype at = indexOf(key);
        return at < 0 ? constEnd() : constBegin() + at;
    }

    iterator begin() { return iterator(m_entries.data()); }
    iterator end() { return iterator(m_entries.data() + size()); }
    const_iterator begin() const { return constBegin(); }
    const_iterator end() const { return constEnd(); }
    const_iterator cbegin() const { return constBegin(); }
    const_iterator cend() const { return constEnd(); }
    const_iterator constBegin() const { return const_iterator(m_entries.constData()); }
    const_iterator constEnd() const { return const_iterator(m_entries.constData() + size()); }

    QStringList keys() const {
        QStringList k;
        k.reserve(size());
        for (const Entry& e : m_entries)
            k.append(e.first);
        return k;
    }
    QList<Value> values() const {
        QList<Value> v;
        v.reserve(size());
        for (const Entry& e : m_entries)
            v.append(e.second);
        return v;
    }
    const QString& firstKey() const { return m_entries.constFirst().first; }
    const QString& lastKey() const { return m_entries.constLast().first; }
    const Value& first() const { return m_entries.constFirst().second; }
    const Value& last() const { return m_entries.constLast().second; }

    // Dictionaries sharing their entries compare equal at once.
    friend bool operator==(const Dict& a, const Dict& b) {
        return a.m_entries.constData() == b.m_entries.constData() ? a.size() == b.size() : a.m_entries == b.m_entries;
    }
    friend bool operator!=(const Dict& a, const Dict& b) { return !(a == b); }

private:
    template <class Key> qsizetype lowerBound(const Key& key) const {
        const auto it = std::lower_bound(m_entries.cbegin(), m_entries.cend(), key,
                                         [](const Entry& e, const Key& k) { return e.first < k; });
        return it - m_entries.cbegin();
    }
    template <class Key> qsizetype indexOf(const Key& key) const {
        const qsizetype at = lowerBound(key);
        return at < size() && m_entries.at(at).first == key ? at : -1;
    }
    iterator placeAt(qsizetype at, QString&& key, Value&& value) {
        if (at < size() && m_entries.at(at).first == key)
            m_entries[at].second = std::move(value);
        else
            m_entries.insert(at, Entry(std::move(key), std::move(value)));
        return begin() + at;
    }

    QList<Entry> m_entries;
};

} // namespace hrl
