/*
 * Hands file results from one reading thread to whoever calls take(). The constructor lists its
 * Shared block in gLiving and starts the thread; the thread puts each result into Shared::read and
 * notifies, and take() finds the block by path, waits on that condition and removes the result.
 * The shared_ptr keeps the block alive for a take() that is still using it.
 */
#include "platform/plist/PropertyListReadAhead.h"

#include "platform/process/QtMainThread.h"

#include <QHash>
#include <condition_variable>
#include <mutex>
#include <vector>

namespace hrl {

struct PropertyListReadAhead::Shared {
    QStringList paths;
    std::mutex mutex;
    std::condition_variable handedOver;
    QHash<QString, plist::FileRead> read; // by path, until taken
    QStringList taken;
};

namespace {
std::mutex gLivingMutex;
std::vector<std::shared_ptr<PropertyListReadAhead::Shared>> gLiving;
} // namespace

PropertyListReadAhead::PropertyListReadAhead(QStringList paths, Then then) : m_shared(std::make_shared<Shared>()) {
    m_shared->paths = std::move(paths);
    {
        const std::lock_guard lock(gLivingMutex);
        gLiving.push_back(m_shared);
    }
    claimQtMainThread();
    m_thread = std::thread([shared = m_shared, then = std::move(then)] {
        for (const QString& path : std::as_const(shared->paths)) {
            plist::FileRead read = plist::readFileNow(path);
            // Copied before the move below: once the lock is released, take() may remove the
            // entry, and `then` still needs the value.
            const std::optional<Value> value = read.value;
            {
                const std::lock_guard lock(shared->mutex);
                shared->read.insert(path, std::move(read));
            }
            shared->handedOver.notify_all();
            if (then)
                then(path, value);
        }
    });
}

PropertyListReadAhead::~PropertyListReadAhead() {
    // Joined before the block leaves gLiving, so that take() keeps finding it until every path has
    // been read.
    m_thread.join();
    const std::lock_guard lock(gLivingMutex);
    std::erase(gLiving, m_shared);
}

std::optional<plist::FileRead> PropertyListReadAhead::take(const QString& path) {
    std::shared_ptr<Shared> shared;
    {
        const std::lock_guard lock(gLivingMutex);
        for (const std::shared_ptr<Shared>& s : gLiving)
            if (s->paths.contains(path))
                shared = s;
    }
    if (!shared)
        return std::nullopt;
    std::unique_lock lock(shared->mutex);
    if (shared->taken.contains(path))
        return std::nullopt;
    shared->handedOver.wait(lock, [&] { return shared->read.contains(path); });
    shared->taken << path;
    return shared->read.take(path);
}

} // namespace hrl
