#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <optional>

namespace hrl {

class GlobalHotKeys;

// What a hot key does: its action, while its target lives. A key whose target has gone does
// nothing.
class VLHotKey {
public:
    VLHotKey() = default;
    VLHotKey(QObject* target, std::function<void()> action)
        : m_target(target), m_action(std::move(action)) {}
    QObject* target() const { return m_target; }
    void setTarget(QObject* target) { m_target = target; }
    const std::function<void()>& action() const { return m_action; }
    void setAction(std::function<void()> action) { m_action = std::move(action); }

private:
    QPointer<QObject> m_target;
    std::function<void()> m_action;
};

// A registered hot key's reference.
using HotKeyRef = quint32;

// The program's system-wide hot keys, each known by a reference and kept in a table under
// its decimal text. References count up from 0 with every registration, refused ones too.
class HRLHotKeyTable {
public:
    // `service`: the session's global keys when none is given.
    explicit HRLHotKeyTable(GlobalHotKeys* service = nullptr);
    ~HRLHotKeyTable();
    HRLHotKeyTable(const HRLHotKeyTable&) = delete;
    HRLHotKeyTable& operator=(const HRLHotKeyTable&) = delete;

    // A virtual key code with classic modifier bits; none when the session refuses the key
    // (nothing is stored then).
    std::optional<HotKeyRef> registerHotKeyCode(quint16 virtualKeyCode, quint32 modifiers,
                                                QObject* target, std::function<void()> action);
    // None once the key is gone; the reference unchanged when it could not be removed, so
    // that a later call can retry.
    std::optional<HotKeyRef> unregisterHotKey(HotKeyRef ref);
    // A press of the key `ref`: its action, when the key is in the table with a live target
    // and an action.
    void dispatch(HotKeyRef ref) const;

    const QHash<QString, VLHotKey>& table() const { return m_table; }

private:
    GlobalHotKeys& m_service;
    QHash<QString, VLHotKey> m_table;
    quint32 m_counter = 0;
};

} // namespace hrl
