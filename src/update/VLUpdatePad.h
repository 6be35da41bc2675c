#pragma once

#include "UpdateError.h"
#include "UpdateList.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QUrl>
#include <optional>

namespace hrl {

class NetworkTransfer;
class VLUpdatePad;

class UpdatePadDelegate {
public:
    virtual ~UpdatePadDelegate() = default;
    virtual void updatePadDidFinishLoading(VLUpdatePad& pad) = 0;
    virtual void updatePadFailedToLoad(VLUpdatePad& pad, const UpdateError& error) = 0;
};

// Fetches the update list of one check over HTTPS (no cache, no redirects, 30 s time-out),
// checks its shape and keeps it. Exactly one delegate call follows a fetch unless it is
// cancelled first.
class VLUpdatePad : public QObject {
    Q_OBJECT
public:
    VLUpdatePad() = default;
    ~VLUpdatePad() override;

    void setDelegate(UpdatePadDelegate* delegate) { m_delegate = delegate; }
    const QString& userAgentString() const { return m_userAgentString; }
    void setUserAgentString(const QString& s) { m_userAgentString = s; }

    void fetchUpdatePadFromURL(const QUrl& url);
    void cancelUpdate();

    // The list once it was loaded and found valid.
    const std::optional<UpdateList>& list() const { return m_list; }

    // Lists are small; a longer answer is not one.
    static constexpr qint64 kMaximumSize = 1 << 20;

private:
    void connectionDidFinish();
    void fail(const UpdateError& error);

    UpdatePadDelegate* m_delegate = nullptr;
    QString m_userAgentString;
    QByteArray m_incrementalData;
    QPointer<NetworkTransfer> m_connection;
    std::optional<UpdateList> m_list;
};

} // namespace hrl
