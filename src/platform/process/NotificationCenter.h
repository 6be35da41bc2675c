#pragma once

#include "platform/plist/Value.h"

#include <QString>
#include <functional>
#include <optional>
#include <vector>

namespace hrl {

struct Notification {
    QString name;
    std::optional<QString> object; // the poster's object string, if any
    Dict userInfo;
};

// The program's local notification center: synchronous delivery on the posting (main)
// thread. Observers are keyed by an owner pointer so that an object can drop all of its
// observations at once; removing observers while a notification is delivered is safe.
class NotificationCenter {
public:
    using Handler = std::function<void(const Notification&)>;
    using Token = quint64;

    static NotificationCenter& defaultCenter();

    // name empty = every notification; object unset = any object.
    Token addObserver(const void* owner, const QString& name, std::optional<QString> object,
                      Handler handler);
    void removeObserver(Token token);
    void removeObserver(const void* owner);
    void removeObserver(const void* owner, const QString& name);
    // Unset object: every object, as above; else only the observations with that filter.
    void removeObserver(const void* owner, const QString& name,
                        const std::optional<QString>& object);

    void post(const Notification& n);
    void post(const QString& name, std::optional<QString> object = std::nullopt,
              const Dict& userInfo = {});

    qsizetype observerCount() const;

private:
    struct Entry {
        Token token;
        const void* owner;
        QString name;
        std::optional<QString> object;
        std::shared_ptr<Handler> handler;
    };
    std::vector<Entry> m_entries;
    Token m_next = 1;
};

} // namespace hrl
