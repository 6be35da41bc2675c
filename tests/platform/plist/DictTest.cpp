/*
 * Tests Dict against simpler expectations: a std::map that receives the same random changes, and
 * fixed cases for bulk building and equality. Dict may share its entries between copies, so the
 * tests also change one copy and check that the other keeps its values.
 */
#include "platform/plist/Value.h"

#include <gtest/gtest.h>

#include <map>
#include <random>

using namespace hrl;

namespace {

std::map<QString, qint64> asMap(const Dict& d) {
    std::map<QString, qint64> m;
    for (auto it = d.begin(); it != d.end(); ++it)
        m[it.key()] = it.value().integerValue();
    return m;
}

} // namespace

// Every change a dictionary offers, made at random against std::map as the reference: the
// same entries, in the same (QString) order, after each step, and copies taken along the way
// keep what they held.
TEST(Dict, ChangesMatchAnOrderedMapAndCopiesKeepTheirEntries) {
    // The fixed seed repeats the same sequence on each run, so a reported step number can be
    // reproduced.
    std::mt19937 random(7);
    // With only ten keys over 4000 steps, changes often meet a key that is already there. The
    // empty key and one beyond the basic plane are among them.
    const QStringList keys = {"b", "a", "Zone", "z\u00e9", "a\U0001F600", "", "Country", "DTZ", "Loc", "ab"};
    Dict d;
    std::map<QString, qint64> reference;
    std::vector<std::pair<Dict, std::map<QString, qint64>>> copies;
    for (int step = 0; step < 4000; ++step) {
        const QString key = keys.at(qsizetype(random() % keys.size()));
        const qint64 value = step;
        switch (random() % 7) {
        case 0: d.insert(key, value); reference[key] = value; break;
        // The position is only a hint: here and in the next case it is often wrong for the key,
        // and the entry must still replace an equal key.
        case 1: d.insert(d.cend(), key, value); reference[key] = value; break;
        case 2: d.insert(d.cbegin(), key, value); reference[key] = value; break;
        case 3: d[key] = value; reference[key] = value; break;
        case 4: EXPECT_EQ(d.remove(key), qsizetype(reference.erase(key))); break;
        case 5: {
            const auto it = reference.find(key);
            EXPECT_EQ(d.take(key), it == reference.end() ? Value() : Value(it->second));
            if (it != reference.end())
                reference.erase(it);
            break;
        }
        case 6:
            if (auto it = d.find(key); it != d.end()) {
                const auto next = d.erase(it);
                reference.erase(key);
                // The key is already erased, so upper_bound gives its successor, which erase()
                // must have returned: erasing "ab" from "a", "ab", "b" yields "b".
                const auto refNext = reference.upper_bound(key);
                EXPECT_EQ(next == d.end(), refNext == reference.end());
                if (next != d.end()) {
                    EXPECT_EQ(next.key(), refNext->first);
                }
            }
            break;
        }
        ASSERT_EQ(asMap(d), reference) << "step " << step;
        ASSERT_EQ(d.keys().size(), d.size());
        for (const QString& k : keys)
            ASSERT_EQ(d.contains(k), reference.count(k) == 1);
        // Copies are taken at steps 0, 500 and so on up to 3500, and compared only after the last
        // change, so a write leaking into shared entries would show.
        if (step % 500 == 0)
            copies.emplace_back(d, reference);
    }
    for (const auto& [copy, held] : copies)
        EXPECT_EQ(asMap(copy), held);
}

TEST(Dict, EntriesInAnyOrderKeepTheFirstOfEqualKeys) {
    QList<Dict::Entry> entries = {{"c", 1}, {"a", 2}, {"c", 3}, {"b", 4}, {"a", 5}, {"c", 6}};
    QStringList dropped;
    // For "c" the value 1 stays while 3 and 6 go; for "a" 2 stays and 5 goes. Dropped keys are
    // reported in key order, once per lost entry, and the passed list is left empty.
    const Dict d = Dict::fromEntries(entries, &dropped);
    EXPECT_EQ(d, (Dict{{"a", 2}, {"b", 4}, {"c", 1}}));
    EXPECT_EQ(d.keys(), (QStringList{"a", "b", "c"}));
    EXPECT_EQ(dropped, (QStringList{"a", "c", "c"}));
    EXPECT_TRUE(entries.isEmpty());

    // Sorted entries come through as they are.
    entries = {{"a", 1}, {"b", 2}};
    EXPECT_EQ(Dict::fromEntries(entries), (Dict{{"b", 2}, {"a", 1}}));
}

TEST(Dict, EqualityComparesKeysAndValuesAndSharedEntriesAtOnce) {
    const Dict a{{"k", 1}, {"l", Array{1, 2}}};
    Dict b = a;
    EXPECT_TRUE(b.isSharedWith(a));
    EXPECT_EQ(a, b);
    // Write access through operator[] must separate `b` from `a` first, so `a` still holds 1.
    b["k"] = 2;
    EXPECT_FALSE(b.isSharedWith(a));
    EXPECT_NE(a, b);
    EXPECT_EQ(a.value("k"), Value(1));
    EXPECT_NE(a, (Dict{{"k", 1}, {"m", Array{1, 2}}}));
    EXPECT_EQ(Dict(), Dict());
    EXPECT_NE(Dict(), a);
}
