#pragma once

#include <QObject>
#include <QString>
#include <atomic>
#include <functional>

class QThread;

namespace hrl {

// Limits on what one archive may unpack to.
struct ZipLimits {
    qint64 maxEntries = 10000;
    qint64 maxEntrySize = 64 * 1024 * 1024;
    qint64 maxTotalSize = 256 * 1024 * 1024;
    // What the seal check, the move to the staging folder and the clean-up can still reach by
    // path, wherever the bundle lands.
    qint64 maxNameBytes = 1024;
    qint64 maxDepth = 32;
};

// Unpacks a zip archive into a folder on a worker thread. Only folders and regular files
// are accepted: a link, a device, an absolute name, a ".." component, a name too long or too
// deep, or an entry over the limits fails the whole archive. Every entry is vetted before
// the first one is written. The archive is read in 32 KiB chunks; each chunk read is
// reported on the owner's thread, and so is the outcome.
class ZipExtractor : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 kChunkSize = 32768;

    ZipExtractor(const QString& archivePath, const QString& destination, QObject* parent = nullptr);
    // Cancels a running extraction and waits for the worker.
    ~ZipExtractor() override;

    void setLimits(const ZipLimits& limits) { m_limits = limits; }
    void start();
    // The worker stops at its next chunk and reports a failure; wait() to be sure it ended.
    void cancel() { m_cancelled = true; }
    void wait();
    bool isRunning() const;

    // The work itself, on the calling thread: true when everything was unpacked, else false
    // with the reason in *error.
    static bool extract(const QString& archivePath, const QString& destination,
                        const ZipLimits& limits, const std::atomic_bool& cancelled,
                        const std::function<void(qint64)>& chunkRead, QString* error);

Q_SIGNALS:
    void chunkExtracted(qint64 bytes);
    void finished();
    void failed(const QString& reason);

private:
    QString m_archive;
    QString m_destination;
    ZipLimits m_limits;
    std::atomic_bool m_cancelled = false;
    QThread* m_thread = nullptr;
};

} // namespace hrl
