#pragma once

#include "controls/tables/VLTableViewDelegate.h"
#include "controls/windows/WindowViewController.h"
#include "preferences/FormatSheet.h"

#include <QAction>


namespace hrl {

class DateAndTimeFormats;
class DateFormatSheet;
class EmbeddedVLTableView;
class FormatsTableModel;
class TimeFormatSheet;
class VLFocusDrawer;
class VLServiceButton;
class VLServicePopUpButton;

// The Date and Time Formats pane: the user's named date and time formats in two tables, in
// name order with samples, and their add, edit, duplicate and delete commands. A clock names
// a format by its stored position, so every change is announced.
class DateAndTimeFormatsPreferences : public WindowViewController,
                                      public VLTableViewDelegate,
                                      public VLTableViewDeleteRow,
                                      public VLTableViewSelectString {
    Q_OBJECT
public:
    enum Kind { Date = 0, Time = 1 };

    // `dateTime`: the service that formats the samples; none: the shared one.
    explicit DateAndTimeFormatsPreferences(VLDateTimePreferences* dateTime = nullptr,
                                           QObject* parent = nullptr);
    ~DateAndTimeFormatsPreferences() override;

    EmbeddedVLTableView* table(Kind kind) const { return m_parts[kind].table; }
    VLServiceButton* deleteButton(Kind kind) const { return m_parts[kind].remove; }
    QAction* editAction(Kind kind) const { return m_parts[kind].edit; }
    QAction* duplicateAction(Kind kind) const { return m_parts[kind].duplicate; }
    FormatSheet* sheet(Kind kind) const;
    DateFormatSheet* dateSheet() const { return m_dateSheet; }
    TimeFormatSheet* timeSheet() const { return m_timeSheet; }
    const FormatSamples& samples() const { return m_samples; }

    void onNewFormat(Kind kind);
    void onEditFormat(Kind kind);
    void onDuplicateFormat(Kind kind);
    void onDeleteFormat(Kind kind);
    void onFormatOK(Kind kind);
    void onFormatCancel(Kind kind);
    void onDateTimePreferencesChanged();

    // The table's sample column text of the format at a row.
    QString sampleForRow(Kind kind, qsizetype row) const;

    bool deleteRowInTable(VLTableView& table) override;
    bool selectString(const QString& typed, VLTableView& table) override;

private:
    struct Part {
        EmbeddedVLTableView* table = nullptr;
        FormatsTableModel* model = nullptr;
        VLFocusDrawer* focus = nullptr;
        VLServicePopUpButton* add = nullptr;
        VLServiceButton* remove = nullptr;
        VLServicePopUpButton* actions = nullptr;
        QAction* edit = nullptr;
        QAction* duplicate = nullptr;
    };
    QWidget* makePart(Kind kind, QWidget* parent);
    VLDateTimePreferences& dateTime() const;
    QList<int> selectedRows(Kind kind) const;
    void deleteConfirmed(Kind kind);
    void selectRow(Kind kind, int row);
    // The commands that depend on the selection, after it changed.
    void validateCommands(Kind kind);
    void fitColumns(Kind kind);
    void openSheet(Kind kind, const Dict& record, std::optional<QString> startingName,
                   qsizetype position);

    VLDateTimePreferences* m_dateTime;
    FormatSamples m_samples;
    Part m_parts[2];
    DateFormatSheet* m_dateSheet = nullptr;
    TimeFormatSheet* m_timeSheet = nullptr;
    // The stored position of the format being edited; -1 for a new one.
    qsizetype m_editedPosition = -1;
};

} // namespace hrl
