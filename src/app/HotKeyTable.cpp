/*
 * Hands keys to the global key service under counted references and routes each press back through
 * one handler to the action stored for that reference. The service and the table are kept in step:
 * a row exists only for a key that the service accepted and has not yet released.
 */
#include "HotKeyTable.h"

#include "platform/keys/GlobalHotKeys.h"

namespace hrl {

HRLHotKeyTable::HRLHotKeyTable(GlobalHotKeys* service)
    : m_service(service ? *service : globalHotKeys()) {
    m_service.setPressedHandler([this](quint32 id) { dispatch(id); });
}

HRLHotKeyTable::~HRLHotKeyTable() {
    // The handler captures this, so it is cleared before the keys are released and the table goes.
    m_service.setPressedHandler({});
    for (auto it = m_table.cbegin(); it != m_table.cend(); ++it)
        m_service.unregisterHotKey(it.key().toUInt());
}

std::optional<HotKeyRef> HRLHotKeyTable::registerHotKeyCode(quint16 virtualKeyCode,
                                                            quint32 modifiers, QObject* target,
                                                            std::function<void()> action) {
    const HotKeyRef ref = m_counter++;
    if (!m_service.registerHotKey(ref, virtualKeyCode, modifiers))
        return std::nullopt;
    m_table.insert(QString::number(ref), VLHotKey(target, std::move(action)));
    return ref;
}

std::optional<HotKeyRef> HRLHotKeyTable::unregisterHotKey(HotKeyRef ref) {
    // The row goes only after the service has released the key; a key that stays registered keeps
    // its action.
    if (!m_service.unregisterHotKey(ref))
        return ref;
    m_table.remove(QString::number(ref));
    return std::nullopt;
}

void HRLHotKeyTable::dispatch(HotKeyRef ref) const {
    const auto it = m_table.constFind(QString::number(ref));
    if (it == m_table.cend() || !it->target() || !it->action())
        return;
    // A copy: the action may change the table (a palette that goes drops its keys).
    const std::function<void()> action = it->action();
    action();
}

} // namespace hrl
