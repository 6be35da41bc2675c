#pragma once

#include "LocationsUpdateError.h"
#include "VLUnZipper.h"

#include "platform/network/NetworkTransfer.h"
#include "platform/plist/Value.h"

#include <QFile>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QUrl>
#include <chrono>
#include <memory>
#include <optional>

namespace hrl {

// What a locations download needs of the update check that runs it.
class LocationsDownloadHost {
public:
    virtual ~LocationsDownloadHost() = default;
    // The update list's "User-Agent".
    virtual QString userAgent() const = 0;
    // Bytes received so far of `expected` (-1 when the server gives no length).
    virtual void downloadProgress(qint64 received, qint64 expected) {
        (void)received;
        (void)expected;
    }
    // The archive is in; unpacking and checking begin.
    virtual void downloadPreparing() {}
    // The bundle waits at the staging path; the temporary folder is gone.
    virtual void downloadStaged() = 0;
    // Nothing was staged and the temporary folder is gone.
    virtual void downloadFailed(const UpdateError& error) = 0;
};

// Downloads a locations archive into a private temporary folder, unpacks it on a worker
// thread, checks the bundle and stages it. Every ending, and destroying it, cleans up.
class LocationsDownload final : public QObject, private VLUnZipperDelegate {
    Q_OBJECT
public:
    static constexpr qint64 kMaxArchiveSize = 64 * 1024 * 1024;
    // A transfer ends after a minute without data, and after ten minutes in all: a server
    // that sends a byte now and then would otherwise hold it for ever.
    static constexpr std::chrono::milliseconds kQuietTimeout{60 * 1000};
    static constexpr std::chrono::milliseconds kTransferDeadline{10 * 60 * 1000};

    explicit LocationsDownload(LocationsDownloadHost& host, QObject* parent = nullptr);
    ~LocationsDownload() override;

    // The first "DownloadURLs" item this version may use ("MinAppVersion" absent, empty or
    // not newer), its "DownloadURL" (before 10.7 "DownloadURL_sl"): -1002 when none fits,
    // -1004 when its address is not an http(s) URL.
    static std::optional<QUrl> chooseDownloadUrl(const Array& items, const QString& appVersion,
                                                 UpdateError* error);
    // The archive's file name from the server's suggestion: its last path component, a
    // trailing ".txt" dropped; nothing unless it then ends in ".zip" (any case).
    static std::optional<QString> archiveFileName(const QString& suggested);
    // The file name a server suggests: Content-Disposition's, else the URL's last component.
    static QString suggestedFileName(const QByteArray& contentDisposition, const QUrl& url);
    // "<temp>/<prefix>-<UUID>".
    static QString pathForTemporaryFileWithPrefix(const QString& prefix);

    // For the next start; tests shorten them.
    void setTimeouts(std::chrono::milliseconds quiet, std::chrono::milliseconds deadline) {
        m_quietTimeout = quiet;
        m_transferDeadline = deadline;
    }
    // Starts the download; the outcome reaches the host.
    void start(const QUrl& url, const QString& locationsType, const QString& appVersion);
    // Stops whatever runs (waiting for the unpacking worker) and cleans up; no host call.
    void cancel();
    // A download or its unpacking runs: quitting waits for it.
    bool isActive() const { return m_reply || m_zipper; }
    QString temporaryDir() const { return m_temporaryDir; }
    QString downloadPath() const { return m_downloadPath; }

private:
    void onMetaData();
    void onReadyRead();
    void onFinished();
    void fail(int code, const QString& description);
    void cleanUpDownload();
    void zipperDidFinish(VLUnZipper& zipper) override;
    void zipperFailedToUnzipWithError(VLUnZipper& zipper, const UpdateError& error) override;

    LocationsDownloadHost& m_host;
    QPointer<NetworkTransfer> m_reply;
    std::unique_ptr<VLUnZipper> m_zipper;
    QFile m_file;
    QTimer m_deadline;
    std::chrono::milliseconds m_quietTimeout = kQuietTimeout,
                              m_transferDeadline = kTransferDeadline;
    QString m_type, m_appVersion;
    QString m_temporaryDir, m_downloadPath;
    qint64 m_downloadedBytes = 0, m_expectedBytes = -1;
};

} // namespace hrl
