/*
 * Lets the user edit the colours and names of the labels and the style they are drawn in. The
 * constructor fills the controls from the preferences, and each handler then reads the stored
 * value afresh, changes its own part, writes it back and posts a message for the rest of the
 * program. Widgets carry numeric tags that tie them to positions in the stored array. No label
 * state is cached here, so the preferences remain the single source.
 */
#include "preferences/LabelsPreferences.h"

#include "controls/AccessibleNames.h"
#include "faces/LabelImage.h"
#include "model/DefaultsKeys.h"
#include "model/MessageNames.h"
#include "model/Preferences.h"
#include "model/RegisteredDefaults.h"
#include "platform/bundles/Bundle.h"
#include "platform/plist/Color.h"
#include "platform/process/NotificationCenter.h"
#include "platform/text/TextFormat.h"
#include "preferences/ColorWell.h"

#include <QColorDialog>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace hrl {

namespace {

constexpr int kLabels = 10;

QColor toQColor(const RGBA& c) {
    return QColor::fromRgbF(float(c.r), float(c.g), float(c.b), float(c.a));
}
RGBA toRGBA(const QColor& c) {
    return {c.redF(), c.greenF(), c.blueF(), c.alphaF()};
}

// Empty when the data does not decode, which lets callers tell a missing colour from a real one.
std::optional<RGBA> storedColor(const Array& labels, qsizetype position) {
    return decodeColor(labels.value(position).value(field::Color).data());
}

QString localized(const char* key) {
    return Bundle::mainBundle().localizedString(QString::fromLatin1(key));
}

} // namespace

QColor HRLLabelColor(const Array& labels, qsizetype position) {
    if (auto c = storedColor(labels, position))
        return toQColor(*c);
    // If the registered colour does not decode either, the label falls back to opaque mid grey, so
    // a caller gets a usable colour in every case.
    return toQColor(storedColor(HRLDefaultLabels(), position).value_or(RGBA{0.5, 0.5, 0.5, 1}));
}

LabelsPreferences::LabelsPreferences(QObject* parent) : WindowViewController(parent) {
    auto* view = new QWidget;
    auto* grid = new QGridLayout;
    const Array labels = gPreferences->arrayForKey(key::Labels);
    for (int i = 0; i < kLabels; ++i) {
        auto* well = new ColorWell(view);
        // Wells count from 1 and name fields from 101: the third label has tags 3 and 103. The
        // handlers subtract these bases again, so both sides must change together.
        well->setProperty("tag", i + 1);
        well->setColor(HRLLabelColor(labels, i));
        connect(well, &ColorWell::colorPicked, this, [this, well] { onColorWell(well); });
        auto* name = new QLineEdit(view);
        name->setProperty("tag", i + 101);
        // The stored name is looked up as a localization key before it is shown, while
        // onNameChanged() stores typed text as it stands.
        name->setText(Bundle::mainBundle().localizedString(
            labels.value(i).value(field::Name).string(), QStringLiteral("Label")));
        connect(name, &QLineEdit::textEdited, this, [this, name] { onNameChanged(name); });
        const QString number = QString::number(i + 1);
        well->setAccessibleName(formatText(accessibleString("LabelColor"), {number}));
        name->setAccessibleName(formatText(accessibleString("LabelName"), {number}));
        // Two columns of five, label 1 to 5 on the left.
        const int row = i % 5, column = (i / 5) * 2;
        // Each label takes two grid columns. For i = 7, label 8, the well goes to row 2, column 2
        // and the name to column 3.
        grid->addWidget(well, row, column);
        grid->addWidget(name, row, column + 1);
        m_wells << well;
        m_names << name;
    }
    m_labelStyle = new QComboBox(view);
    m_labelStyle->addItems(
        {localized("LabelStylePill"), localized("LabelStyleFlat"), localized("LabelStyleDot")});
    m_labelStyle->setCurrentIndex(int(gPreferences->integerForKey(key::LabelStyle)));
    connect(m_labelStyle, &QComboBox::activated, this, [this] { onLabelStyle(); });
    auto* style = new QHBoxLayout;
    style->addStretch();
    style->addWidget(new QLabel(localized("LabelStyleCaption"), view));
    style->addWidget(m_labelStyle);
    style->addStretch();
    auto* top = new QVBoxLayout(view);
    top->addLayout(grid);
    top->addSpacing(12);
    top->addLayout(style);
    top->addStretch();
    // At least 520 wide; the height comes from the layout's own hint.
    view->resize(view->sizeHint().expandedTo(QSize(520, 0)));
    setView(view);
    setViewInitialFirstResponder(m_names.first());
}

LabelsPreferences::~LabelsPreferences() = default;

ColorWell* LabelsPreferences::colorWell(int label) const {
    // QList::value() returns null outside the list, so label 0 or 11 gives a null pointer instead
    // of an invalid access.
    return m_wells.value(label - 1);
}
QLineEdit* LabelsPreferences::nameField(int position) const {
    return m_names.value(position);
}

void LabelsPreferences::onColorWell(ColorWell* well) {
    const int n = well->property("tag").toInt();
    Array labels = gPreferences->arrayForKey(key::Labels);
    if (n < 1 || n > labels.size())
        return;
    // Compared as the well holds colours, so a stored colour read back into a well is equal.
    const std::optional<RGBA> stored = storedColor(labels, n - 1);
    // An unchanged colour is neither stored nor announced. A stored colour that does not decode
    // counts as changed, so picking any colour replaces it.
    if (stored && toQColor(*stored) == well->color())
        return;
    labels[n - 1] = withValue(labels[n - 1].dict(), field::Color,
                              Value::fromData(encodeColor(toRGBA(well->color()))));
    // The shared image is redrawn before the message goes out, so observers that repaint on it
    // find the new colour.
    if (LabelImage* image = labelImageForLabel(n))
        image->renderWithColor(QBrush(well->color()));
    gPreferences->setArray(key::Labels, labels);
    // The index sent here is the label number, counted from 1. LabelNameChanged sends the position
    // counted from 0, so observers must not treat the two alike.
    NotificationCenter::defaultCenter().post(msg::LabelColorChanged, QString(msg::Object),
                                             {{msg::IndexKey, n}});
}

void LabelsPreferences::onNameChanged(QLineEdit* field) {
    const int p = field->property("tag").toInt() - 101;
    Array labels = gPreferences->arrayForKey(key::Labels);
    // The stored array may be shorter than the ten rows shown; a field without an entry changes
    // nothing.
    if (p < 0 || p >= labels.size())
        return;
    labels[p] = withValue(labels[p].dict(), field::Name, field->text());
    gPreferences->setArray(key::Labels, labels);
    NotificationCenter::defaultCenter().post(msg::LabelNameChanged, QString(msg::Object),
                                             {{msg::IndexKey, p}});
}

void LabelsPreferences::onLabelStyle() {
    const int index = m_labelStyle->currentIndex();
    // activated also fires when the current item is chosen again, which must not post a change.
    if (index == gPreferences->integerForKey(key::LabelStyle))
        return;
    gPreferences->setInteger(key::LabelStyle, index);
    NotificationCenter::defaultCenter().post(msg::LabelStyleChanged, QString(msg::Object));
}

void LabelsPreferences::deactivateWell() {
    QColorDialog* panel = ColorWell::sharedPanel();
    if (!panel)
        return;
    // The panel is shared by wells, so hiding it is not enough: a well left active would still
    // count as the one being edited.
    panel->hide();
    for (ColorWell* well : m_wells)
        if (well->isActive())
            well->deactivate();
}

} // namespace hrl
