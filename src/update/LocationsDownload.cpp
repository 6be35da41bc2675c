/*
 * Fetches a locations archive into a new temporary folder, unpacks it and hands the bundle over
 * for staging. After start(), the transfer's signals drive the work: the headers give the file
 * name and open the file, data is appended, and the end of the transfer starts the unzipper, whose
 * delegate calls finish the job. m_reply is set while the transfer runs and m_zipper while
 * unpacking runs. A failure cleans up first and tells the host last.
 */
#include "LocationsDownload.h"

#include "LocationsStaging.h"
#include "UpdateLogging.h"

#include "locations/UpdateFailureLog.h"
#include "model/OperatingSystem.h"
#include "model/Versions.h"
#include "platform/network/Network.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUuid>

namespace hrl {

LocationsDownload::LocationsDownload(LocationsDownloadHost& host, QObject* parent)
    : QObject(parent), m_host(host) {
    m_deadline.setSingleShot(true);
    // Limits the transfer alone, as onFinished() stops the timer before unpacking. The limit is
    // kept in milliseconds, so 600000 is reported as 600 s.
    connect(&m_deadline, &QTimer::timeout, this, [this] {
        fail(kDownloadFailed, QStringLiteral("the download took longer than %1 s")
                                  .arg(m_transferDeadline.count() / 1000.0));
    });
}

LocationsDownload::~LocationsDownload() {
    // The unzipper has this object as its delegate, so it must be stopped before the members go.
    cancel();
}

std::optional<QUrl> LocationsDownload::chooseDownloadUrl(const Array& items,
                                                         const QString& appVersion,
                                                         UpdateError* error) {
    // List order decides: for application 4.1, items with minimums 4.2 and 4.0 give the second.
    // Once an item fits, a bad address in it ends the search with an error instead of trying the
    // items after it.
    for (const Value& item : items) {
        const QString minimum = item.value(QStringLiteral("MinAppVersion")).string();
        if (!minimum.isEmpty() && HRLCompareVersions(appVersion, minimum) < 0)
            continue;
        const QString address =
            item.value(VLOperatingSystem::is10_7orLater() ? QStringLiteral("DownloadURL")
                                                          : QStringLiteral("DownloadURL_sl"))
                .string();
        const QUrl url(address, QUrl::TolerantMode);
        if (!url.isValid() ||
            (url.scheme() != QLatin1String("https") && url.scheme() != QLatin1String("http")) ||
            url.host().isEmpty()) {
            *error = installationError(kDownloadFailed,
                                       QStringLiteral("not a download address: %1").arg(address));
            return std::nullopt;
        }
        return url;
    }
    *error = installationError(kNoSuitableArchive, QStringLiteral("no archive suits this version"));
    return std::nullopt;
}

std::optional<QString> LocationsDownload::archiveFileName(const QString& suggested) {
    // Only the last component counts, so the file stays in its folder.
    QString name = suggested.section(QRegularExpression(QStringLiteral("[/\\\\]")), -1);
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..") ||
        name.contains(QChar(0)))
        return std::nullopt;
    if (name.endsWith(QLatin1String(".txt"), Qt::CaseInsensitive))
        name.chop(4);
    // "data.zip.txt" arrives here as "data.zip" and passes; a bare ".zip" has no name before the
    // suffix and is refused.
    if (!name.endsWith(QLatin1String(".zip"), Qt::CaseInsensitive) || name.size() <= 4)
        return std::nullopt;
    return name;
}

QString LocationsDownload::suggestedFileName(const QByteArray& contentDisposition,
                                             const QUrl& url) {
    static const QRegularExpression extended(
        QStringLiteral("filename\\*\\s*=\\s*[^']*'[^']*'([^;]+)"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression plain(QStringLiteral("filename\\s*=\\s*(\"([^\"]*)\"|[^;]+)"),
                                          QRegularExpression::CaseInsensitiveOption);
    const QString header = QString::fromLatin1(contentDisposition);
    // The extended form goes first because it can carry escaped characters:
    // filename*=UTF-8''new%20data.zip gives "new data.zip".
    if (const auto m = extended.match(header); m.hasMatch())
        return QUrl::fromPercentEncoding(m.captured(1).trimmed().toLatin1());
    // Group 2 is null when the value has no quotes; then the whole value counts, without
    // surrounding spaces.
    if (const auto m = plain.match(header); m.hasMatch())
        return m.captured(2).isNull() ? m.captured(1).trimmed() : m.captured(2);
    return url.fileName();
}

QString LocationsDownload::pathForTemporaryFileWithPrefix(const QString& prefix) {
    // Only builds a path; creating the folder is left to the caller.
    return QDir::tempPath() + QLatin1Char('/') + prefix + QLatin1Char('-') +
           QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

void LocationsDownload::start(const QUrl& url, const QString& locationsType,
                              const QString& appVersion) {
    // Ends an earlier run without telling the host, before its paths and counters are used again.
    cancel();
    m_type = locationsType;
    m_appVersion = appVersion;
    m_downloadedBytes = 0;
    m_expectedBytes = -1;
    NetworkRequest request;
    request.url = url;
    request.quietTimeout = m_quietTimeout;
    // An unencoded body also lets onFinished() compare the announced length with the bytes
    // received.
    request.headers = {{"Accept-Encoding", "identity"}, // saved exactly as sent
                       {"User-Agent", m_host.userAgent().toUtf8()}};
    m_reply = Network::get(request);
    connect(m_reply, &NetworkTransfer::metaDataChanged, this, &LocationsDownload::onMetaData);
    connect(m_reply, &NetworkTransfer::readyRead, this, &LocationsDownload::onReadyRead);
    connect(m_reply, &NetworkTransfer::finished, this, &LocationsDownload::onFinished);
    m_deadline.start(m_transferDeadline);
}

void LocationsDownload::onMetaData() {
    // An open file means the headers were already dealt with, so a repeated signal, or the call
    // from onReadyRead(), changes nothing.
    if (!m_reply || m_file.isOpen())
        return;
    const int status = m_reply->httpStatus().value_or(0);
    // Redirects are followed by the network layer; an error answer ends in onFinished().
    if (status < 200 || status > 299)
        return;
    const auto name = archiveFileName(
        suggestedFileName(m_reply->rawHeader("Content-Disposition"), m_reply->url()));
    if (!name) {
        fail(kNoSuitableArchive, QStringLiteral("the download is not a zip archive"));
        return;
    }
    const QString folder = pathForTemporaryFileWithPrefix(QStringLiteral("HRLU"));
    // Only the owner gets access, and mkdir fails when the folder already exists, so the archive
    // goes into a newly made one.
    if (!QDir().mkdir(folder,
                      QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner)) {
        logUpdateFailure(QStringLiteral("NSPOSIXErrorDomain"), 1,
                         QStringLiteral("cannot create %1").arg(folder));
        fail(kNoTemporaryFolder, QStringLiteral("cannot create %1").arg(folder));
        return;
    }
    // Recorded before the file is opened, so that a failure from here on lets cleanUpDownload()
    // find and remove the folder.
    m_temporaryDir = folder;
    m_downloadPath = folder + QLatin1Char('/') + *name;
    m_file.setFileName(m_downloadPath);
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        fail(kDownloadFailed, m_file.errorString());
        return;
    }
    m_expectedBytes = m_reply->contentLength();
    // Refuses an announced length over 64 MiB (67108864 bytes) before saving data. An unknown
    // length, -1, passes here and is caught by the running count in onReadyRead().
    if (m_expectedBytes > kMaxArchiveSize) {
        fail(kDownloadFailed,
             QStringLiteral("the archive is larger than %1 bytes").arg(kMaxArchiveSize));
        return;
    }
    m_host.downloadProgress(0, m_expectedBytes);
}

void LocationsDownload::onReadyRead() {
    if (!m_reply)
        return;
    // Data may be handled before the file is open, so the headers are processed here if need be.
    // That can end in fail(), which clears m_reply, hence the second test.
    if (!m_file.isOpen()) {
        onMetaData();
        if (!m_reply)
            return;
        if (!m_file.isOpen()) {
            m_reply->readAll(); // the body of an error answer
            return;
        }
    }
    const QByteArray bytes = m_reply->readAll();
    m_downloadedBytes += bytes.size();
    // Checked before writing, so the file never grows past the limit.
    if (m_downloadedBytes > kMaxArchiveSize) {
        fail(kDownloadFailed,
             QStringLiteral("the archive is larger than %1 bytes").arg(kMaxArchiveSize));
        return;
    }
    if (m_file.write(bytes) != bytes.size()) {
        fail(kDownloadFailed, m_file.errorString());
        return;
    }
    m_host.downloadProgress(m_downloadedBytes, m_expectedBytes);
}

void LocationsDownload::onFinished() {
    if (!m_reply)
        return;
    // Saves what is still buffered. This can fail too, and the host has then been told, so a
    // cleared m_reply must end the method.
    onReadyRead();
    if (!m_reply)
        return;
    m_deadline.stop();
    const NetworkTransfer::Error error = m_reply->error();
    const QString reason = m_reply->errorString();
    m_reply->deleteLater();
    m_reply = nullptr;
    // With an announced length the count must match exactly: 900 bytes of 1000 is incomplete.
    // Without one any length will do, but the file must have been opened, which an error status
    // prevents.
    const bool complete =
        m_file.isOpen() && (m_expectedBytes < 0 || m_downloadedBytes == m_expectedBytes);
    // Closing writes out buffered data before the unzipper opens the file by its path.
    m_file.close();
    if (error != NetworkTransfer::Error::None || !complete || !QFileInfo::exists(m_downloadPath)) {
        fail(kDownloadFailed, error != NetworkTransfer::Error::None
                                  ? reason
                                  : QStringLiteral("the download was cut short"));
        return;
    }
    m_host.downloadPreparing();
    // From here m_zipper instead of m_reply keeps isActive() true.
    m_zipper = std::make_unique<VLUnZipper>(m_downloadPath);
    m_zipper->setDelegate(this);
    m_zipper->unzipOnSecondaryThread();
}

void LocationsDownload::zipperDidFinish(VLUnZipper&) {
    m_zipper.reset();
    UpdateError error;
    const QString bundle = m_temporaryDir + QLatin1Char('/') + locationsBundleName();
    // Staging moves the bundle out of the temporary folder, so it must come before the clean-up
    // that deletes the folder.
    const bool staged = stageLocationsBundle(bundle, m_type, m_appVersion, &error);
    cleanUpDownload();
    if (staged)
        m_host.downloadStaged();
    else
        m_host.downloadFailed(error);
}

void LocationsDownload::zipperFailedToUnzipWithError(VLUnZipper&, const UpdateError& error) {
    m_zipper.reset();
    cleanUpDownload();
    m_host.downloadFailed(error);
}

void LocationsDownload::fail(int code, const QString& description) {
    // Clears m_reply, which is how onReadyRead() and onFinished() notice that a method they called
    // has failed.
    cancel();
    m_host.downloadFailed(installationError(code, description));
}

void LocationsDownload::cancel() {
    m_deadline.stop();
    if (m_reply) {
        // Disconnected before the abort, so that no signal it sends leads back into onFinished().
        m_reply->disconnect(this);
        m_reply->abort();
        m_reply->deleteLater();
        m_reply = nullptr;
    }
    if (m_zipper) {
        m_zipper->cancelAndWait(); // the worker must not write into a folder being removed
        m_zipper.reset();
    }
    cleanUpDownload();
}

void LocationsDownload::cleanUpDownload() {
    // The file is closed before its folder is removed. Clearing the paths afterwards makes a
    // repeated call harmless, as when start() calls cancel() with nothing running.
    m_file.close();
    // Deleted, never moved to the Trash: what a server sent has no place among the user's files.
    if (!m_temporaryDir.isEmpty() && QFileInfo::exists(m_temporaryDir) &&
        !QDir(m_temporaryDir).removeRecursively())
        qCWarning(lcUpdate).noquote()
            << QStringLiteral("Cannot remove the download folder %1").arg(m_temporaryDir);
    m_temporaryDir.clear();
    m_downloadPath.clear();
}

} // namespace hrl
