#pragma once

#include "platform/plist/Date.h"
#include "platform/plist/Value.h"

#include <QDialog>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace hrl {

class VLDateTimePreferences;

// The sample instants of the formats pane: 5 January of the local year at 00:00, 00:34 and
// 16:56 UTC. Samples are formatted in UTC, so they do not depend on the local zone.
struct FormatSamples {
    Date date, beforeNoon, afterNoon;
    static FormatSamples forNow(VLDateTimePreferences& dateTime, Date now);
};

// What the date and time sheets share: the working record, the name the edit started from,
// the name field with its check, the OK and Cancel buttons, and samples in UTC. Every
// switch writes the working record at once and rebuilds its patterns; only the pane's OK
// stores it.
class FormatSheet : public QDialog {
    Q_OBJECT
public:
    FormatSheet(bool date, VLDateTimePreferences& dateTime, const FormatSamples& samples,
                QWidget* parent);

    // Fills the sheet from `record` and opens it on its parent's window.
    void start(const Dict& record, std::optional<QString> startingName);
    const Dict& record() const { return m_record; }
    const std::optional<QString>& startingName() const { return m_startingName; }
    QLineEdit* nameField() const { return m_name; }
    QPushButton* okButton() const { return m_ok; }
    QPushButton* cancelButton() const { return m_cancel; }
    void setSamples(const FormatSamples& samples) { m_samples = samples; }
    // The samples shown again.
    virtual void refreshSamples() = 0;
    // The system's formats changed.
    virtual void systemFormatsChanged() { refreshSamples(); }

    void onNameChanged();
    // The separator field's text was edited.
    void onSeparatorChanged(QLineEdit* field);

protected:
    virtual void fill() = 0;
    // The separator took a new value and the patterns were rebuilt.
    virtual void separatorChanged() = 0;
    void setField(const QString& key, const Value& value);
    QString sampleOf(Date date) const;

    bool m_date;
    VLDateTimePreferences& m_dateTime;
    FormatSamples m_samples;
    Dict m_record;
    std::optional<QString> m_startingName;
    QLineEdit* m_name = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
};

} // namespace hrl
