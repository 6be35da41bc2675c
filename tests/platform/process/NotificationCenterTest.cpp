/*
 * Checks which observers a post reaches and what happens when handlers change the observer list
 * during delivery. Registrations filter by name and object and are tied to an owner's address, and
 * removing that owner drops all of them together.
 */
#include "platform/process/NotificationCenter.h"

#include <gtest/gtest.h>

using namespace hrl;

TEST(NotificationCenter, DeliversByNameAndObject) {
    NotificationCenter c;
    int any = 0, named = 0, ofObject = 0;
    Dict seen;
    int owner = 0;
    // An empty name and a nullopt object match everything, so this observer counts all three
    // posts. The second counts the two named N, the third only the one that also carries "obj".
    c.addObserver(&owner, QString(), std::nullopt, [&](const Notification&) { ++any; });
    c.addObserver(&owner, "N", std::nullopt, [&](const Notification& n) { ++named; seen = n.userInfo; });
    c.addObserver(&owner, "N", QString("obj"), [&](const Notification&) { ++ofObject; });
    c.post("N", QString("obj"), Dict{{"Index", 3}});
    c.post("N");
    c.post("Other", QString("obj"));
    EXPECT_EQ(any, 3);
    EXPECT_EQ(named, 2);
    EXPECT_EQ(ofObject, 1);
    // The second N post carried no user info, so it replaced the dictionary holding Index.
    EXPECT_EQ(seen, Dict());
    c.removeObserver(&owner);
    c.post("N");
    EXPECT_EQ(any, 3);
    EXPECT_EQ(c.observerCount(), 0);
}

TEST(NotificationCenter, ObserversMayRemoveThemselvesAndOthersDuringDelivery) {
    NotificationCenter c;
    int a = 0, b = 0, late = 0;
    int ownerA = 0, ownerB = 0;
    c.addObserver(&ownerA, "N", std::nullopt, [&](const Notification&) {
        ++a;
        c.removeObserver(&ownerA); // itself: its handler must survive the call
        c.removeObserver(&ownerB); // a later one: must not be called any more
        c.addObserver(&ownerA, "N", std::nullopt, [&](const Notification&) { ++late; });
    });
    c.addObserver(&ownerB, "N", std::nullopt, [&](const Notification&) { ++b; });
    c.post("N");
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 0);
    EXPECT_EQ(late, 0); // added during delivery: only the next post reaches it
    c.post("N");
    EXPECT_EQ(late, 1);
}
