#pragma once

#include <QLatin1String>
#include <QObject>
#include <QString>
#include <QUrl>

class QWidget;

namespace hrl {

namespace msg {
// Posted by a driver when its check has ended; the object is the driver's identifier.
inline constexpr QLatin1String UpdateDriverFinished{"VLUpdateDriverFinished"};
} // namespace msg

// One check, from fetching the update list to the user's answer. The updater holds the
// driver until it posts "VLUpdateDriverFinished" and deletes it afterwards.
class UpdateDriver : public QObject {
    Q_OBJECT
public:
    UpdateDriver();
    ~UpdateDriver() override = default;

    const QString& identifier() const { return m_identifier; }

    virtual bool isScheduled() const = 0;
    virtual void checkForUpdatesAtURL(const QUrl& url) = 0;
    // The checking, download or result window while one shows.
    virtual QWidget* checkForUpdatesWindow() const = 0;
    virtual bool finished() const = 0;
    // Ends the check at once, quietly.
    virtual void cancelUpdate() = 0;
    // Whether the program may quit now.
    virtual bool applicationShouldTerminate() = 0;

private:
    QString m_identifier;
};

} // namespace hrl
