/*
 * Grabs key combinations on the X root window and reports their presses by id. Registration turns
 * a virtual key code and the stored modifier bits into an X keycode and the server's real modifier
 * masks, then asks for the grabs on Qt's own connection. The key events therefore reach the native
 * event filter, which compares them with the entries in m_keys and calls pressed() for each
 * matching id. globalHotKeys() chooses this service or, without an X11 connection, one that
 * refuses every registration.
 */
#include "platform/keys/GlobalHotKeys.h"
#include "platform/keys/VirtualKeyCodes.h"
#include "platform/keys/X11Session.h"
#include "platform/process/Logging.h"

#include <QAbstractNativeEventFilter>
#include <QByteArray>
#include <QCoreApplication>
#include <QHash>
#include <QSet>
#include <array>
#include <cstdlib>

namespace hrl {

namespace {

// The real modifier masks that hold Alt, Super and Num Lock in the server's current map.
struct ModifierMasks {
    // The defaults stay in force when a map cannot be read or no modifier carries the key symbol.
    uint16_t alt = XCB_MOD_MASK_1;
    uint16_t super = XCB_MOD_MASK_4;
    uint16_t numLock = XCB_MOD_MASK_2;
};

// Looks up which of Mod1 to Mod5 carries each key symbol by going from modifier to keycodes to
// symbols. The first modifier found wins. With Alt_L on a keycode of Mod1, mod is 3 and the mask 1
// << 3 = 0x8.
ModifierMasks modifierMasks(xcb_connection_t* c) {
    ModifierMasks masks;
    const xcb_setup_t* setup = xcb_get_setup(c);
    xcb_get_modifier_mapping_reply_t* modmap =
        xcb_get_modifier_mapping_reply(c, xcb_get_modifier_mapping(c), nullptr);
    // X keycodes lie in 8..255, so the count is at most 248 and fits the request's 8-bit field.
    const int count = setup->max_keycode - setup->min_keycode + 1;
    xcb_get_keyboard_mapping_reply_t* keymap = xcb_get_keyboard_mapping_reply(
        c, xcb_get_keyboard_mapping(c, setup->min_keycode, uint8_t(count)), nullptr);
    if (modmap && keymap) {
        const xcb_keycode_t* codes = xcb_get_modifier_mapping_keycodes(modmap);
        const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(keymap);
        const int perModifier = modmap->keycodes_per_modifier, perKey = keymap->keysyms_per_keycode;
        bool alt = false, super = false, numLock = false;
        for (int mod = 3; mod < 8; ++mod) { // Mod1 … Mod5
            for (int i = 0; i < perModifier; ++i) {
                // Unfilled slots of the modifier map hold keycode 0, which gives a negative index
                // here and must not reach the symbol table.
                const int key = codes[mod * perModifier + i] - setup->min_keycode;
                if (key < 0 || key >= count)
                    continue;
                for (int s = 0; s < perKey; ++s) {
                    const xcb_keysym_t sym = syms[key * perKey + s];
                    const uint16_t mask = uint16_t(1u << mod);
                    if ((sym == 0xffe9 || sym == 0xffea) && !alt) // Alt_L, Alt_R
                        masks.alt = mask, alt = true;
                    else if ((sym == 0xffeb || sym == 0xffec) && !super) // Super_L, Super_R
                        masks.super = mask, super = true;
                    else if (sym == 0xff7f && !numLock) // Num_Lock
                        masks.numLock = mask, numLock = true;
                }
            }
        }
    }
    // xcb hands its replies to the caller to free; a null one from a failed request is accepted
    // too.
    std::free(modmap);
    std::free(keymap);
    return masks;
}

// Several ids may share one combination: m_keys has an entry for each id, while the server is
// asked for the grabs once and keeps them until the last of those ids goes.
class X11GlobalHotKeys final : public GlobalHotKeys, public QAbstractNativeEventFilter {
public:
    explicit X11GlobalHotKeys(xcb_connection_t* connection)
        : m_connection(connection), m_root(x11RootWindow(connection)) {
        QCoreApplication::instance()->installNativeEventFilter(this);
    }

    // Fails for a key without an evdev code, an id already in use, or a grab the server refuses;
    // m_keys is then unchanged. Command+Shift on the "A" key gives evdev 30, so keycode 38, and
    // modifiers 0x4 | 0x1 = 0x5.
    bool registerHotKey(quint32 id, quint16 virtualKeyCode, quint32 modifiers) override {
        const std::optional<quint32> evdev = evdevCodeForVirtualKeyCode(virtualKeyCode);
        if (!evdev || m_keys.contains(id))
            return false;
        // Read at each registration, because the server's modifier map can change while the
        // program runs.
        const ModifierMasks masks = modifierMasks(m_connection);
        Grab grab{xcb_keycode_t(*evdev + 8), 0, masks.numLock};
        if (modifiers & keymod::kCommand)
            grab.modifiers |= XCB_MOD_MASK_CONTROL;
        if (modifiers & keymod::kShift)
            grab.modifiers |= XCB_MOD_MASK_SHIFT;
        if (modifiers & keymod::kOption)
            grab.modifiers |= masks.alt;
        if (modifiers & keymod::kControl)
            grab.modifiers |= masks.super;
        if (!isGrabbed(grab) && !grabKey(grab))
            return false;
        m_keys.insert(id, grab);
        return true;
    }

    bool unregisterHotKey(quint32 id) override {
        const auto it = m_keys.constFind(id);
        if (it == m_keys.cend())
            return false;
        // Copied because erasing the entry invalidates the iterator.
        const Grab grab = *it;
        m_keys.erase(it);
        // Asked after the erase: before it, the entry would find itself and the grab would never
        // be released.
        if (!isGrabbed(grab)) {
            for (uint16_t extra : lockVariants(grab))
                xcb_ungrab_key(m_connection, grab.keycode, m_root, grab.modifiers | extra);
            // xcb buffers requests, so without the flush the key could stay grabbed until
            // something else is sent.
            xcb_flush(m_connection);
        }
        return true;
    }

    // Returning true keeps the event from Qt; false lets it continue.
    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
        if (type != "xcb_generic_event_t")
            return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        // The top bit only marks events sent by another client, so it is dropped before the
        // comparison.
        const uint8_t kind = event->response_type & 0x7f;
        if (kind != XCB_KEY_PRESS && kind != XCB_KEY_RELEASE)
            return false;
        // Press and release events have the same layout in xcb, so one type reads both.
        const auto* key = reinterpret_cast<const xcb_key_press_event_t*>(event);
        // A release ends the hold wherever it is reported, so that the next press counts.
        if (kind == XCB_KEY_RELEASE && m_down.remove(key->detail))
            return key->event == m_root;
        if (key->event != m_root || kind == XCB_KEY_RELEASE)
            return false;
        // Held down, the key repeats; it counts once.
        if (m_down.contains(key->detail))
            return true;
        // Collected before any callback, since a handler that registers or unregisters a key would
        // change m_keys during the iteration.
        QList<quint32> ids;
        for (auto it = m_keys.cbegin(); it != m_keys.cend(); ++it) {
            // Lock bits must not affect the match. With Num Lock on 0x10, ignored is 0x12, so
            // state 0x15 becomes 0x05 and matches Control+Shift. The 0xff drops the pointer button
            // and keyboard group bits above the eight modifiers.
            const uint16_t ignored = XCB_MOD_MASK_LOCK | it->numLock;
            if (it->keycode == key->detail && (key->state & 0xff & ~ignored) == it->modifiers)
                ids << it.key();
        }
        if (ids.isEmpty())
            return false;
        // Marked before the callbacks, so that a repeat arriving while a handler runs an event
        // loop is already swallowed.
        m_down.insert(key->detail);
        for (quint32 id : ids)
            pressed(id);
        return true;
    }

private:
    struct Grab {
        xcb_keycode_t keycode;
        uint16_t modifiers;
        // Num Lock's mask as read at registration, kept so that matching and release need not read
        // the maps again.
        uint16_t numLock;
        // Num Lock's mask takes no part: a combination is its key and its wanted modifiers.
        bool operator==(const Grab& o) const {
            return keycode == o.keycode && modifiers == o.modifiers;
        }
    };

    // The key answers with Caps Lock and Num Lock on as well.
    static std::array<uint16_t, 4> lockVariants(const Grab& grab) {
        // X compares a grab's modifiers exactly, so each lock state needs its own grab. With Num
        // Lock on 0x10 the extras are 0, 0x2, 0x10 and 0x12.
        return {0, XCB_MOD_MASK_LOCK, grab.numLock, uint16_t(XCB_MOD_MASK_LOCK | grab.numLock)};
    }

    bool isGrabbed(const Grab& grab) const {
        for (const Grab& g : m_keys)
            if (g == grab)
                return true;
        return false;
    }

    // All four variants or none: a refusal (another client holds one) takes back the rest.
    // The grab does not pass the key on to the program's own focused window: pressed there,
    // it still reaches the root window and so still toggles.
    bool grabKey(const Grab& grab) {
        const auto variants = lockVariants(grab);
        std::array<xcb_void_cookie_t, 4> cookies;
        // All four requests are queued before the first check waits for the server.
        for (size_t i = 0; i < variants.size(); ++i)
            cookies[i] =
                xcb_grab_key_checked(m_connection, 0, m_root, grab.modifiers | variants[i],
                                     grab.keycode, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
        bool refused = false;
        std::array<bool, 4> held{};
        for (size_t i = 0; i < cookies.size(); ++i) {
            // Null means the grab was accepted. The loop goes on after a refusal, because the
            // rollback needs to know exactly which variants are held.
            xcb_generic_error_t* error = xcb_request_check(m_connection, cookies[i]);
            held[i] = !error;
            refused |= bool(error);
            std::free(error);
        }
        if (!refused)
            return true;
        for (size_t i = 0; i < variants.size(); ++i)
            if (held[i])
                xcb_ungrab_key(m_connection, grab.keycode, m_root, grab.modifiers | variants[i]);
        xcb_flush(m_connection);
        qCInfo(lcPlatform).nospace()
            << "The hot key of keycode " << grab.keycode << " with modifiers 0x" << Qt::hex
            << grab.modifiers << " is held by another program";
        return false;
    }

    xcb_connection_t* m_connection;
    xcb_window_t m_root;
    QHash<quint32, Grab> m_keys;
    // Keycodes whose press was reported and whose release has not come yet.
    QSet<xcb_keycode_t> m_down;
};

// Pure Wayland and offscreen sessions offer no global keys.
class NoGlobalHotKeys final : public GlobalHotKeys {
public:
    bool registerHotKey(quint32, quint16, quint32) override {
        // Shared by all calls, so the reason is logged once however many keys are tried.
        static bool logged = false;
        if (!logged) {
            logged = true;
            qCInfo(lcPlatform) << "Global hot keys need an X11 session; this session has none";
        }
        return false;
    }
    bool unregisterHotKey(quint32) override { return false; }
};

// While set, this takes precedence over the session's own service.
GlobalHotKeys* gInstalledHotKeys = nullptr;

} // namespace

// The first call that finds nothing installed settles the session's service for good, so it must
// come after the QGuiApplication exists; before that there is no connection to find.
GlobalHotKeys& globalHotKeys() {
    if (gInstalledHotKeys)
        return *gInstalledHotKeys;
    // Made once, on Qt's connection, and kept for the program's life.
    static GlobalHotKeys* session = nullptr;
    if (!session) {
        if (xcb_connection_t* connection = qtX11Connection())
            session = new X11GlobalHotKeys(connection);
        else
            session = new NoGlobalHotKeys;
    }
    return *session;
}

void setGlobalHotKeys(GlobalHotKeys* service) {
    gInstalledHotKeys = service;
}

} // namespace hrl
