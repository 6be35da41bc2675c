/*
 * Keeps observers in one vector, in order of registration, and calls the matching ones before
 * post() returns. Each registration gets a token from a rising counter, and delivery relies on it:
 * post() collects tokens rather than iterators, which a handler that adds or removes observers
 * would invalidate. Removal matches entries by token or by owner, optionally narrowed by name and
 * object.
 */
#include "platform/process/NotificationCenter.h"

#include <algorithm>

namespace hrl {

NotificationCenter& NotificationCenter::defaultCenter() {
    static NotificationCenter center;
    return center;
}

NotificationCenter::Token NotificationCenter::addObserver(const void* owner, const QString& name,
                                                          std::optional<QString> object,
                                                          Handler handler) {
    const Token t = m_next++;
    m_entries.push_back(
        {t, owner, name, std::move(object), std::make_shared<Handler>(std::move(handler))});
    return t;
}

void NotificationCenter::removeObserver(Token token) {
    std::erase_if(m_entries, [&](const Entry& e) { return e.token == token; });
}

void NotificationCenter::removeObserver(const void* owner) {
    std::erase_if(m_entries, [&](const Entry& e) { return e.owner == owner; });
}

// The name is compared literally: an empty one removes only the owner's observations of every
// notification, and those stay when a specific name is given.
void NotificationCenter::removeObserver(const void* owner, const QString& name) {
    std::erase_if(m_entries, [&](const Entry& e) { return e.owner == owner && e.name == name; });
}

void NotificationCenter::removeObserver(const void* owner, const QString& name,
                                        const std::optional<QString>& object) {
    if (!object) {
        removeObserver(owner, name);
        return;
    }
    std::erase_if(m_entries, [&](const Entry& e) {
        return e.owner == owner && e.name == name && e.object == object;
    });
}

void NotificationCenter::post(const Notification& n) {
    // Deliver to the observers registered now; each is looked up again before its call so
    // that one removed by an earlier handler is skipped.
    std::vector<Token> targets;
    // An observer filtering on "A" gets a post with object "A" but not one without an object; an
    // observer with no filter gets both.
    for (const Entry& e : m_entries)
        if ((e.name.isEmpty() || e.name == n.name) && (!e.object || e.object == n.object))
            targets.push_back(e.token);
    // An observer added by a handler is not among these targets and hears only later posts.
    for (Token t : targets) {
        const auto it = std::find_if(m_entries.begin(), m_entries.end(),
                                     [&](const Entry& e) { return e.token == t; });
        if (it == m_entries.end())
            continue;
        const std::shared_ptr<Handler> handler = it->handler; // survives its own removal
        (*handler)(n);
    }
}

void NotificationCenter::post(const QString& name, std::optional<QString> object,
                              const Dict& userInfo) {
    post(Notification{name, std::move(object), userInfo});
}

qsizetype NotificationCenter::observerCount() const { return qsizetype(m_entries.size()); }

} // namespace hrl
