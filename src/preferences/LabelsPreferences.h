#pragma once

#include "ColorWellPane.h"
#include "controls/windows/WindowViewController.h"
#include "platform/plist/Value.h"

#include <QList>

class QComboBox;
class QLineEdit;

namespace hrl {

class ColorWell;

// The Labels pane: the ten labels' colours and names ("Labels") and the style labels are
// drawn in ("LabelStyle"). A colour change re-renders that label's shared image.
class LabelsPreferences : public WindowViewController, public ColorWellPane {
    Q_OBJECT
public:
    explicit LabelsPreferences(QObject* parent = nullptr);
    ~LabelsPreferences() override;

    // The colour well of label 1..10 (tags 1..10) and the name field of position 0..9
    // (tags 101..110).
    ColorWell* colorWell(int label) const;
    QLineEdit* nameField(int position) const;
    QComboBox* labelStyle() const { return m_labelStyle; }

    void onColorWell(ColorWell* well);
    void onNameChanged(QLineEdit* field);
    void onLabelStyle();
    // Closes the shared colour panel and leaves no well active; nothing while the panel was
    // never made.
    void deactivateWell() override;

private:
    QList<ColorWell*> m_wells;
    QList<QLineEdit*> m_names;
    QComboBox* m_labelStyle = nullptr;
};

// A label's stored colour; the registered one when the stored one does not decode.
QColor HRLLabelColor(const Array& labels, qsizetype position);

} // namespace hrl
