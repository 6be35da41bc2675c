// The meeting's text on the clipboard, in drags and on the share targets.
#include "MeetingPlanner.h"

#include "MeetingDetails.h"
#include "MeetingPlannerTableView.h"

#include "controls/VLNDSegmentedControl.h"
#include "model/DefaultsKeys.h"
#include "model/Preferences.h"
#include "platform/Alerts.h"
#include "platform/Bundle.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QMimeData>

namespace hrl {

// Returns a new object that the caller owns, or null when no row is selected or the meeting has no
// base date. Only the first and last entries of the list are passed on, so the text is made from
// the two ends of the selection.
QMimeData* MeetingPlanner::mimeDataForRows(const QList<int>& rows) {
    if (rows.isEmpty() || !m_info.baseDate)
        return nullptr;
    const Dict r = record();
    const MeetingDetails details =
        meetingDetails(r, cities(), *m_info.baseDate, m_info.interval, rows.first(), rows.last(), service());
    return meetingMimeData(details, MeetingCopyOptions::fromRecord(r));
}

bool MeetingPlanner::_writeRows(const QList<int>& rows, QClipboard& pasteboard) {
    QMimeData* data = mimeDataForRows(rows);
    if (!data)
        return false;
    // QClipboard takes ownership of the data, so it isn't deleted here, unlike in the share
    // methods, which keep theirs in a unique_ptr.
    pasteboard.setMimeData(data);
    return true;
}

void MeetingPlanner::_onCopy() { _writeRows(m_table->selectedRowList(), *QApplication::clipboard()); }

void MeetingPlanner::copy(QObject*) { _onCopy(); }

// The item is retitled in either state; a null item just asks for the answer.
bool MeetingPlanner::validateCopyMenuItem(QAction* item) {
    const QWidget* w = m_table->window();
    const bool enabled = w && w->isActiveWindow() && segmentedControl1().isSegmentEnabled(1);
    if (item)
        item->setText(Bundle::mainBundle().localizedString(enabled ? QStringLiteral("CopyMeetingDetails")
                                                                   : QStringLiteral("Copy")));
    return enabled;
}

// A double click on a row outside the selection does nothing; one inside copies the whole
// selection, with a beep when there is no text to copy.
void MeetingPlanner::_onMeetingPlannerTableDoubleClick(int clickedRow) {
    const QList<int> rows = m_table->selectedRowList();
    if (rows.isEmpty() || !rows.contains(clickedRow))
        return;
    if (!_writeRows(rows, *QApplication::clipboard()))
        alertPresenter().beep();
}

void MeetingPlanner::shareMenuNeedsUpdate() {
    if (!m_shareMenu || !m_sharing)
        return;
    // The text is made before the menu is cleared, so without one the earlier entries stay.
    std::unique_ptr<QMimeData> text(mimeDataForRows(m_table->selectedRowList()));
    if (!text)
        return;
    m_shareMenu->clear();
    for (const QString& target : m_sharing->targetsForText(*text)) {
        QAction* item = m_shareMenu->addAction(target);
        // The target is captured by value because the action outlives the loop; onShare makes the
        // text afresh from the selection at that moment.
        connect(item, &QAction::triggered, this, [this, target] { onShare(target); });
    }
}

void MeetingPlanner::onShare(const QString& target) {
    std::unique_ptr<QMimeData> text(mimeDataForRows(m_table->selectedRowList()));
    if (text && m_sharing)
        m_sharing->share(target, *text);
    if (m_shareMenu)
        m_shareMenu->clear();
}

} // namespace hrl
