#pragma once

#include <QFont>
#include <QIcon>
#include <QPointer>
#include <QString>
#include <QVariant>

class QMenu;
class QObject;
class QValidator;

namespace hrl {

// What a cell of a table header carries besides its drawing: the settings that
// applySettingsToCell hands from one cell to its replacement.
class VLCell {
public:
    virtual ~VLCell() = default;

    enum class Type { Null, Text, Image };
    Type type = Type::Text;
    int state = 0;
    QPointer<QObject> target;
    QString action;
    qint64 tag = 0;
    bool enabled = true, continuous = false, editable = false, selectable = false, bordered = false,
         bezeled = false, scrollable = false;
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
    bool wraps = false;
    QPointer<QValidator> formatter;
    QIcon image;
    QVariant representedObject;
    QPointer<QMenu> menu;
    bool sendsActionOnEndEditing = false, refusesFirstResponder = false, showsFirstResponder = false;
    int mnemonicLocation = -1;
    bool allowsEditingTextAttributes = false, importsGraphics = false, allowsMixedState = false;

    const QFont& font() const { return m_font; }
    virtual void setFont(const QFont& font) { m_font = font; }
    // The object value of a text cell is its title.
    const QString& title() const { return m_title; }
    virtual void setTitle(const QString& title) { m_title = title; }

private:
    QFont m_font;
    QString m_title;
};

// Gives the target every setting of the source, in this order: type, state, target, action,
// tag, enabled, continuous, editable, selectable, bordered, bezeled, scrollable, alignment,
// wraps, font, formatter, object value, image, represented object, menu, sends action on end
// editing, refuses and shows first responder, mnemonic location, allows editing text
// attributes, imports graphics, allows mixed state.
void applySettingsToCell(const VLCell& source, VLCell& target);

} // namespace hrl
