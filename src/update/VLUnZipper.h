#pragma once

#include "LocationsUpdateError.h"

#include <QObject>
#include <QString>
#include <memory>

namespace hrl {

class VLUnZipper;
class ZipExtractor;

// Who hears how an unzip goes; every call arrives on the main thread.
class VLUnZipperDelegate {
public:
    virtual ~VLUnZipperDelegate() = default;
    virtual void zipperExtractedLength(VLUnZipper& zipper, qint64 bytes) {
        (void)zipper;
        (void)bytes;
    }
    virtual void zipperDidFinish(VLUnZipper& zipper) = 0;
    virtual void zipperFailedToUnzipWithError(VLUnZipper& zipper, const UpdateError& error) = 0;
};

// Unpacks a downloaded locations archive into the folder that holds it, on a worker thread.
// Any refused entry or damage is -1005. Destroying it cancels the work and waits for it.
class VLUnZipper final : public QObject {
    Q_OBJECT
public:
    explicit VLUnZipper(const QString& zippedUpdatePath, QObject* parent = nullptr);
    ~VLUnZipper() override;

    void setDelegate(VLUnZipperDelegate* delegate) { m_delegate = delegate; }
    const QString& zippedUpdatePath() const { return m_zippedUpdatePath; }
    void unzipOnSecondaryThread();
    // Stops the worker and waits for it; no delegate call follows.
    void cancelAndWait();

private:
    QString m_zippedUpdatePath;
    VLUnZipperDelegate* m_delegate = nullptr;
    std::unique_ptr<ZipExtractor> m_extractor;
};

} // namespace hrl
