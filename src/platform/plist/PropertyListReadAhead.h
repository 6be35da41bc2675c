#pragma once

#include "platform/plist/PropertyList.h"

#include <QStringList>
#include <functional>
#include <memory>
#include <thread>

namespace hrl {

// Reads property-list files on a thread of its own, in the order given, while the program
// starts: plist::readFileAt takes each file's result from here, once, instead of reading the
// file again (waiting for the thread when it is not done yet). `then` runs on that thread after
// each file is handed over, with its value: work that only reads it can be done ahead too.
// Safe to make before the application object exists (the thread makes no QObject). Lives in
// main(): its end waits for the thread.
class PropertyListReadAhead {
public:
    using Then = std::function<void(const QString& path, const std::optional<Value>& value)>;
    explicit PropertyListReadAhead(QStringList paths, Then then = {});
    ~PropertyListReadAhead();
    PropertyListReadAhead(const PropertyListReadAhead&) = delete;
    PropertyListReadAhead& operator=(const PropertyListReadAhead&) = delete;

    // What a living read-ahead read of `path`, once; nothing when it does not read that file.
    static std::optional<plist::FileRead> take(const QString& path);

    struct Shared;

private:
    std::shared_ptr<Shared> m_shared;
    std::thread m_thread;
};

} // namespace hrl
