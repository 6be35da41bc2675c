/*
 * Copies one header cell's settings onto another, so that a replacement cell can take over from
 * the first. Target, formatter and menu are QPointers, so both cells then refer to the same
 * objects and neither owns them.
 */
#include "controls/tables/CellExtensions.h"
#include <QMenu>
#include <QValidator>

namespace hrl {

void applySettingsToCell(const VLCell& s, VLCell& t) {
    t.type = s.type;
    t.state = s.state;
    t.target = s.target;
    t.action = s.action;
    t.tag = s.tag;
    t.enabled = s.enabled;
    t.continuous = s.continuous;
    t.editable = s.editable;
    t.selectable = s.selectable;
    t.bordered = s.bordered;
    t.bezeled = s.bezeled;
    t.scrollable = s.scrollable;
    t.alignment = s.alignment;
    t.wraps = s.wraps;
    // Font and title go through the virtual setters, so a PopupTableHeaderCell target also drops
    // its cached layout.
    t.setFont(s.font());
    t.formatter = s.formatter;
    t.setTitle(s.title());
    t.image = s.image;
    t.representedObject = s.representedObject;
    t.menu = s.menu;
    t.sendsActionOnEndEditing = s.sendsActionOnEndEditing;
    t.refusesFirstResponder = s.refusesFirstResponder;
    t.showsFirstResponder = s.showsFirstResponder;
    t.mnemonicLocation = s.mnemonicLocation;
    t.allowsEditingTextAttributes = s.allowsEditingTextAttributes;
    t.importsGraphics = s.importsGraphics;
    t.allowsMixedState = s.allowsMixedState;
}

} // namespace hrl
