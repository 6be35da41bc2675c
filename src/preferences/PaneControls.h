#pragma once

#include "platform/plist/Value.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLatin1String>
#include <QSlider>
#include <functional>
#include <initializer_list>

class QBoxLayout;
class QGridLayout;

namespace hrl {

// The pieces every Preferences pane is built from: localized texts, posted messages, the
// transition-effect pop-up, sliders over a stored double, and a plain two-column layout.

// The English (or user's) text of a key of the default strings table.
QString localized(const char* key);

// Posts a message of the program with its usual object.
void postPreferencesMessage(QLatin1String name, const Dict& userInfo = {});

// "No effect", a separator, then fade and the two slides: values 0..3 at indexes 0, 2, 3, 4.
int effectIndexForValue(qint64 value);
qint64 effectValueForIndex(int index);
QComboBox* makeEffectPopUp();

// A pop-up of the localized texts of `keys`, item index = position.
QComboBox* makePopUp(std::initializer_list<const char*> keys);
// Selects the item whose data is `tag` (none when no item has it).
void selectItemWithTag(QComboBox& popUp, qint64 tag);
qint64 selectedTag(const QComboBox& popUp);

// A horizontal slider over a double: `scale` steps per unit between `minimum` and `maximum`.
class ScaledSlider : public QSlider {
    Q_OBJECT
public:
    ScaledSlider(double minimum, double maximum, int scale, QWidget* parent = nullptr);
    double doubleValue() const { return double(value()) / m_scale; }
    // Moves the knob without sending the slider's action.
    void setDoubleValue(double v);

Q_SIGNALS:
    // The user moved the knob.
    void action();

private:
    int m_scale;
};

// Labels under a slider at the given values (1, 5, 10 and 15 seconds, say).
QWidget* makeTickLabels(const ScaledSlider& slider, const QList<QLabel*>& labels,
                        const QList<double>& values);

QCheckBox* makeCheckBox(const char* key);
QLabel* makeLabel(const char* key);
// A disabled label is drawn in the disabled text colour.
void setCaptionsEnabled(std::initializer_list<QWidget*> captions, bool enabled);
// Sets a check box without sending its action.
void setChecked(QAbstractButton& box, bool on);
// Selects an item without sending the pop-up's action.
void setCurrentIndex(QComboBox& popUp, int index);

// A pane's view: rows of a caption column and a control column.
class PaneForm {
public:
    explicit PaneForm(QWidget* view);
    // A row with a caption (may be null) and one or more controls side by side.
    void addRow(QWidget* caption, std::initializer_list<QWidget*> controls);
    void addSpacing(int points = 12);
    // Gives the view the size of its contents, at least `minimumWidth` wide.
    void finish(int minimumWidth = 560);

private:
    QWidget* m_view;
    QGridLayout* m_grid;
    int m_row = 0;
};

} // namespace hrl
