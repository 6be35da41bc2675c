// The meeting's text on the clipboard, in drags and on the share targets.
#include "panes/meeting-planner/MeetingPlanner.h"

#include "panes/meeting-planner/MeetingDetails.h"
#include "panes/meeting-planner/MeetingPlannerTableView.h"

#include "controls/VLNDSegmentedControl.h"
#include "model/DefaultsKeys.h"
#include "model/Preferences.h"
#include "platform/bundles/Bundle.h"
#include "platform/desktop/Alerts.h"
#include "platform/desktop/ShareService.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QMimeData>

namespace hrl {

// The caller owns the result. It is null without selected rows or a base date, that is, when no
// grid could be computed. Only the first and last entries of the list are passed on, so the list
// must be in row order.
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
    // The clipboard takes ownership of the data here, so it must not be deleted or used
    // afterwards.
    pasteboard.setMimeData(data);
    return true;
}

// The result is ignored: with nothing to copy, the clipboard keeps its former contents.
void MeetingPlanner::_onCopy() { _writeRows(m_table->selectedRowList(), *QApplication::clipboard()); }

void MeetingPlanner::copy(QObject*) { _onCopy(); }

// Besides returning the enabled state, this retitles the item, so the menu names the meeting
// details only while they can be copied.
bool MeetingPlanner::validateCopyMenuItem(QAction* item) {
    const QWidget* w = m_table->window();
    const bool enabled = w && w->isActiveWindow() && segmentedControl1().isSegmentEnabled(1);
    if (item)
        item->setText(Bundle::mainBundle().localizedString(enabled ? QStringLiteral("CopyMeetingDetails")
                                                                   : QStringLiteral("Copy")));
    return enabled;
}

void MeetingPlanner::_onMeetingPlannerTableDoubleClick(int clickedRow) {
    // A double click outside the selection is ignored silently; the beep is for a selected row
    // that yields no data.
    const QList<int> rows = m_table->selectedRowList();
    if (rows.isEmpty() || !rows.contains(clickedRow))
        return;
    if (!_writeRows(rows, *QApplication::clipboard()))
        alertPresenter().beep();
}

void MeetingPlanner::shareMenuNeedsUpdate() {
    if (!m_shareMenu)
        return;
    // Without a meeting the menu keeps what it has.
    const std::unique_ptr<QMimeData> data(mimeDataForRows(m_table->selectedRowList()));
    if (!data)
        return;
    // Either format shares its characters.
    const QString text = data->text();
    m_shareMenu->clear();
    for (const SharingService& service : menuSharingServices(shareService(), text)) {
        QAction* item = m_shareMenu->addAction(service.image, service.title);
        item->setData(service.name);
        // The action is both sender and captured pointer, so the connection ends when the action
        // is deleted.
        connect(item, &QAction::triggered, this, [this, item] { onShareItem(*item); });
    }
    if (!m_shareMenu->isEmpty()) {
        // The text travels with the menu until a service is chosen.
        auto* hidden = new QAction(QStringLiteral("hidden"), m_shareMenu);
        hidden->setVisible(false);
        hidden->setData(text);
        // onShareItem looks for the text in the first action and knows it by the title "hidden",
        // so position and title must both stay as they are.
        m_shareMenu->insertAction(m_shareMenu->actions().first(), hidden);
    }
}

// Hands the chosen service's name and the text stored in the hidden first action to the share
// service. Clearing is queued because it deletes the menu's own actions, including the one whose
// triggered signal is still being delivered.
void MeetingPlanner::onShareItem(QAction& item) {
    const QList<QAction*> items = m_shareMenu ? m_shareMenu->actions() : QList<QAction*>();
    if (!items.isEmpty() && items.first()->text() == u"hidden")
        shareService().perform(item.data().toString(), items.first()->data().toString());
    // The menu's items go once the menu has closed.
    QMetaObject::invokeMethod(m_shareMenu, [menu = QPointer<QMenu>(m_shareMenu)] {
        if (menu)
            menu->clear();
    }, Qt::QueuedConnection);
}

} // namespace hrl
