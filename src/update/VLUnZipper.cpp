/*
 * Runs one extractor over a zip archive and passes its progress, its end or its failure on to the
 * delegate. The extractor is made by the first start and then kept, so a second start does
 * nothing, even after a failure or a cancel.
 */
#include "VLUnZipper.h"

#include "platform/bundles/ZipExtractor.h"

#include <QFileInfo>

namespace hrl {

VLUnZipper::VLUnZipper(const QString& zippedUpdatePath, QObject* parent)
    : QObject(parent), m_zippedUpdatePath(zippedUpdatePath) {}

VLUnZipper::~VLUnZipper() {
    cancelAndWait();
}

void VLUnZipper::unzipOnSecondaryThread() {
    if (m_extractor)
        return;
    m_extractor = std::make_unique<ZipExtractor>(m_zippedUpdatePath,
                                                 QFileInfo(m_zippedUpdatePath).absolutePath());
    connect(m_extractor.get(), &ZipExtractor::chunkExtracted, this, [this](qint64 bytes) {
        if (m_delegate)
            m_delegate->zipperExtractedLength(*this, bytes);
    });
    connect(m_extractor.get(), &ZipExtractor::finished, this, [this] {
        if (m_delegate)
            m_delegate->zipperDidFinish(*this);
    });
    connect(m_extractor.get(), &ZipExtractor::failed, this, [this](const QString& reason) {
        if (m_delegate)
            m_delegate->zipperFailedToUnzipWithError(*this,
                                                     installationError(kUnzipFailed, reason));
    });
    m_extractor->start();
}

void VLUnZipper::cancelAndWait() {
    if (!m_extractor)
        return;
    // The connections are cut before the cancel, so that a signal emitted while the extractor
    // stops no longer reaches the delegate.
    m_extractor->disconnect(this);
    m_extractor->cancel();
    m_extractor->wait();
}

} // namespace hrl
