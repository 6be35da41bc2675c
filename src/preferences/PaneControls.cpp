/*
 * Builds the controls and layout that the preference panes share, and keeps program-made changes
 * apart from the user's. Setters that load a stored value block the control's signals first, so
 * filling a pane does not set off the handlers that would store the value again. Numbers pass
 * through small conversions: effect values to pop-up indexes around a separator, and doubles to
 * whole slider steps. A form is filled from top to bottom and then finished once.
 */
#include "PaneControls.h"

#include "model/MessageNames.h"
#include "platform/bundles/Bundle.h"
#include "platform/process/NotificationCenter.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QSignalBlocker>
#include <cmath>

namespace hrl {

QString localized(const char* key) {
    return Bundle::mainBundle().localizedString(QString::fromLatin1(key));
}

void postPreferencesMessage(QLatin1String name, const Dict& userInfo) {
    NotificationCenter::defaultCenter().post(QString(name), QString(msg::Object), userInfo);
}

// Skips the separator at index 1: value 1 (fade) gives index 2 and value 3 gives 4. Zero and
// negative values pass unchanged, so -1 selects nothing.
int effectIndexForValue(qint64 value) {
    return int(value > 0 ? value + 1 : value);
}
// Inverse of `effectIndexForValue`: index 4 gives 3. Index -1, no selection, stays -1, so a caller
// that stores the result may need to check for it.
qint64 effectValueForIndex(int index) {
    return index > 0 ? index - 1 : index;
}

QComboBox* makeEffectPopUp() {
    auto* popUp =
        makePopUp({"NoEffect", "FadeEffect", "SlideHorizontallyEffect", "SlideVerticallyEffect"});
    // Inserted after the items are added, which moves fade from index 1 to 2; the two conversions
    // above depend on this position.
    popUp->insertSeparator(1);
    return popUp;
}

QComboBox* makePopUp(std::initializer_list<const char*> keys) {
    auto* popUp = new QComboBox;
    for (const char* key : keys)
        popUp->addItem(localized(key));
    return popUp;
}

void selectItemWithTag(QComboBox& popUp, qint64 tag) {
    const QSignalBlocker blocker(popUp);
    // findData gives -1 for an unknown tag, and setting that index clears the selection.
    popUp.setCurrentIndex(popUp.findData(tag));
}

qint64 selectedTag(const QComboBox& popUp) {
    // With no selection, or an item without data, the invalid variant converts to 0, which can't
    // be told from a real tag 0.
    return popUp.currentData().toLongLong();
}

ScaledSlider::ScaledSlider(double minimum, double maximum, int scale, QWidget* parent)
    : QSlider(Qt::Horizontal, parent), m_scale(scale) {
    // Rounds instead of truncating because a product can fall just short of a whole step: 0.29 *
    // 100 is slightly below 29 in binary and would become 28.
    setRange(int(std::lround(minimum * scale)), int(std::lround(maximum * scale)));
    setMinimumWidth(220);
    // Programmatic moves go through setDoubleValue with the signal blocked.
    connect(this, &QSlider::valueChanged, this, [this] { Q_EMIT action(); });
}

void ScaledSlider::setDoubleValue(double v) {
    // Blocking the slider's own signals stops `valueChanged`, and with it `action`. The knob still
    // moves, since QSlider repaints through a virtual call and not a signal.
    const QSignalBlocker blocker(this);
    // The value snaps to the nearest step and is clamped to the range: with scale 10, 2.34 becomes
    // 23 and reads back as 2.3.
    setValue(int(std::lround(v * m_scale)));
}

QWidget* makeTickLabels(const ScaledSlider& slider, const QList<QLabel*>& labels,
                        const QList<double>& values) {
    auto* row = new QWidget;
    row->setMinimumWidth(slider.minimumWidth());
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    // The gaps between the labels follow the distances between their values.
    for (qsizetype i = 0; i < labels.size(); ++i) {
        QFont f = labels[i]->font();
        f.setPixelSize(10);
        labels[i]->setFont(f);
        layout->addWidget(labels[i]);
        // Values 1, 5, 10, 15 give stretches 40, 50, 50. The factor 10 keeps tenths in the integer
        // stretch. `values` needs an entry for each label, in ascending order.
        if (i + 1 < labels.size())
            layout->addStretch(int(std::lround((values[i + 1] - values[i]) * 10)));
    }
    return row;
}

QCheckBox* makeCheckBox(const char* key) {
    return new QCheckBox(localized(key));
}
QLabel* makeLabel(const char* key) {
    return new QLabel(localized(key));
}

void setCaptionsEnabled(std::initializer_list<QWidget*> captions, bool enabled) {
    for (QWidget* caption : captions)
        caption->setEnabled(enabled);
}

void setChecked(QAbstractButton& box, bool on) {
    // `toggled` is blocked too, so controls that depend on the box must be updated by the caller.
    const QSignalBlocker blocker(box);
    box.setChecked(on);
}

void setCurrentIndex(QComboBox& popUp, int index) {
    const QSignalBlocker blocker(popUp);
    popUp.setCurrentIndex(index);
}

PaneForm::PaneForm(QWidget* view) : m_view(view), m_grid(new QGridLayout(view)) {
    m_grid->setContentsMargins(20, 16, 20, 16);
    m_grid->setHorizontalSpacing(10);
    m_grid->setVerticalSpacing(6);
    m_grid->setColumnStretch(1, 1);
}

// A null caption leaves column 0 empty, so the controls still line up with the other rows. Buddies
// and accessible names that are already set are kept.
void PaneForm::addRow(QWidget* caption, std::initializer_list<QWidget*> controls) {
    if (caption) {
        m_grid->addWidget(caption, m_row, 0, Qt::AlignRight | Qt::AlignVCenter);
        // The caption names the row's first control for assistive technology.
        if (auto* label = qobject_cast<QLabel*>(caption); label && !label->buddy() && controls.size() > 0)
            label->setBuddy(*controls.begin());
    } else if (auto* box = controls.size() > 1 ? qobject_cast<QAbstractButton*>(*controls.begin()) : nullptr) {
        // A check box that turns on the controls beside it names them.
        for (QWidget* control : controls)
            if (control != box && control->accessibleName().isEmpty() && !qobject_cast<QLabel*>(control))
                control->setAccessibleName(QString(box->text()).remove(QLatin1Char('&')));
    }
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    for (QWidget* control : controls)
        row->addWidget(control);
    // The trailing stretch takes the spare width, keeping the controls together at the left.
    row->addStretch(1);
    m_grid->addLayout(row, m_row, 1);
    ++m_row;
}

void PaneForm::addSpacing(int points) {
    m_grid->setRowMinimumHeight(m_row, points);
    ++m_row;
}

void PaneForm::finish(int minimumWidth) {
    // `m_row` is now the first unused row, and it absorbs spare height so the rows above stay
    // packed. Call this last: a later row would land in the stretched one, and the size taken
    // below would miss it.
    m_grid->setRowStretch(m_row, 1);
    const QSize hint = m_view->sizeHint();
    m_view->resize(std::max(hint.width(), minimumWidth), hint.height());
}

} // namespace hrl
