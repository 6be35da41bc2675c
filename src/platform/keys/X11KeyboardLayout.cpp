/*
 * Finds Qt's X11 connection and serves the X server's keymap as a keyboard layout.
 * x11KeyboardLayoutSource() sets up the XKB extension first, since its event base and device id
 * are what the source works with. currentLayout() then builds a layout and reuses it while the
 * rules names, the group and m_generation stay the same. The native event filter watches for
 * keymap and group changes and posts a notification, after which listeners can ask for the layout
 * again.
 */
#include "platform/keys/KeyboardLayout.h"
#include "platform/keys/X11Session.h"
#include "platform/process/Logging.h"
#include "platform/process/NotificationCenter.h"

#include <QAbstractNativeEventFilter>
#include <QByteArray>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QTimer>
#include <QtGui/qguiapplication_platform.h>
#include <cstdlib>
#include <xkbcommon/xkbcommon-x11.h>
// xcb's XKB header names a field "explicit", a keyword of C++; it comes last for that.
#define explicit explicit_
#include <xcb/xkb.h>
#undef explicit

namespace hrl {

// The result is null before the QGuiApplication exists as well, so a later call can succeed where
// an early one did not.
xcb_connection_t* qtX11Connection() {
    if (!qGuiApp || QGuiApplication::platformName() != QLatin1String("xcb"))
        return nullptr;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

xcb_window_t x11RootWindow(xcb_connection_t* connection) {
    return xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
}

namespace {

// The server's keymap at its current group. The layout is read again when the rules names
// or the group differ from the cached ones, or after the server announced a new keymap.
class X11KeyboardLayoutSource final : public KeyboardLayoutSource,
                                      public QAbstractNativeEventFilter {
public:
    X11KeyboardLayoutSource(xcb_connection_t* connection, uint8_t xkbEventBase, int32_t device)
        : m_connection(connection), m_root(x11RootWindow(connection)), m_xkbEventBase(xkbEventBase),
          m_device(device) {
        QCoreApplication::instance()->installNativeEventFilter(this);
    }

    // Even a cached answer costs requests to the server, for the group and the rules names; only
    // reading the whole keymap is saved.
    std::shared_ptr<const KeyboardLayout> currentLayout() override {
        const quint32 group = currentGroup();
        // The generation is part of the identity because a keymap can be changed while its rules
        // names stay the same. Group 1 at generation 2 ends the text with "\n1\n2".
        const QByteArray identity = rulesNames() + '\n' + QByteArray::number(group) + '\n' +
                                    QByteArray::number(m_generation);
        if (m_layout && identity == m_identity)
            return m_layout;
        xkb_keymap* keymap = xkb_x11_keymap_new_from_device(sharedXkbContext(), m_connection,
                                                            m_device, XKB_KEYMAP_COMPILE_NO_FLAGS);
        // m_identity is left alone on failure, so the next call tries again. Until one succeeds,
        // an earlier layout stays in use, and the US one serves only when there is none.
        if (!keymap) {
            qCWarning(lcPlatform)
                << "The X server's keymap cannot be read; keys are named as on a US layout";
            if (!m_layout)
                m_layout = KeyboardLayout::fromNames({{}, {}, QStringLiteral("us"), {}, {}});
            return m_layout;
        }
        // A new object instead of a change to the old one: callers still holding the previous
        // layout keep it intact.
        m_layout = std::make_shared<KeyboardLayout>(keymap, group);
        m_identity = identity;
        return m_layout;
    }

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
        if (type != "xcb_generic_event_t")
            return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        // All XKB events share this one event code; the byte after it tells them apart.
        if ((event->response_type & 0x7f) != m_xkbEventBase)
            return false;
        const uint8_t xkbType = reinterpret_cast<const uint8_t*>(event)[1];
        if (xkbType == XCB_XKB_NEW_KEYBOARD_NOTIFY || xkbType == XCB_XKB_MAP_NOTIFY) {
            // Raised before the notice, so that a listener asking for the layout gets the new
            // keymap and not the cached one.
            ++m_generation;
            announce();
        } else if (xkbType == XCB_XKB_STATE_NOTIFY &&
                   (reinterpret_cast<const xcb_xkb_state_notify_event_t*>(event)->changed &
                    XCB_XKB_STATE_PART_GROUP_STATE)) {
            // A group change needs no new generation, as the group itself is in the identity.
            announce();
        }
        return false; // Qt's own keyboard follows the same events
    }

private:
    // One notice for the burst of events a keymap change brings.
    void announce() {
        if (m_announcing)
            return;
        m_announcing = true;
        // The zero timer fires from the event loop, after the events already being handled, and
        // m_announcing holds back further notices until then.
        QTimer::singleShot(0, QCoreApplication::instance(), [this] {
            // Cleared before posting, so that a change arriving while observers run gets a notice
            // of its own.
            m_announcing = false;
            NotificationCenter::defaultCenter().post(kKeyboardSelectionDidChangeNotification);
        });
    }

    // The names serve only for comparison, so the raw property bytes are enough. Any failure gives
    // an empty text.
    QByteArray rulesNames() const {
        if (m_rulesAtom == XCB_ATOM_NONE) { // asked again until the server has the property
            static const char name[] = "_XKB_RULES_NAMES";
            // The argument 1 asks for an existing atom only; the server answers with none when
            // nobody has created it.
            xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(
                m_connection, xcb_intern_atom(m_connection, 1, sizeof name - 1, name), nullptr);
            if (!atom)
                return {};
            m_rulesAtom = atom->atom;
            std::free(atom);
        }
        const xcb_atom_t property = m_rulesAtom;
        if (property == XCB_ATOM_NONE)
            return {};
        // The length counts four-byte units, so 1024 reads up to 4096 bytes.
        xcb_get_property_reply_t* reply = xcb_get_property_reply(
            m_connection,
            xcb_get_property(m_connection, 0, m_root, property, XCB_ATOM_STRING, 0, 1024), nullptr);
        if (!reply)
            return {};
        // The bytes are copied here, before the reply that holds them is freed.
        QByteArray names(static_cast<const char*>(xcb_get_property_value(reply)),
                         xcb_get_property_value_length(reply));
        std::free(reply);
        return names;
    }

    // Falls back to the first group, 0, when the server does not answer.
    quint32 currentGroup() const {
        xcb_xkb_get_state_reply_t* state = xcb_xkb_get_state_reply(
            m_connection, xcb_xkb_get_state(m_connection, XCB_XKB_ID_USE_CORE_KBD), nullptr);
        if (!state)
            return 0;
        const quint32 group = state->group;
        std::free(state);
        return group;
    }

    xcb_connection_t* m_connection;
    xcb_window_t m_root;
    uint8_t m_xkbEventBase;
    int32_t m_device;
    // Mutable because the const rulesNames() fills it in on first success.
    mutable xcb_atom_t m_rulesAtom = XCB_ATOM_NONE;
    quint64 m_generation = 0;
    bool m_announcing = false;
    // Belongs to the last keymap read successfully; empty until then, which matches no identity.
    QByteArray m_identity;
    std::shared_ptr<const KeyboardLayout> m_layout;
};

} // namespace

KeyboardLayoutSource* x11KeyboardLayoutSource() {
    // Made once, on Qt's connection, and kept for the program's life.
    static bool tried = false;
    static X11KeyboardLayoutSource* source = nullptr;
    if (tried)
        return source;
    xcb_connection_t* connection = qtX11Connection();
    if (!connection)
        return nullptr;
    // Set only once a connection exists, so calls before that do not count. From here on the
    // outcome is final, null included.
    tried = true;
    uint16_t major = 0, minor = 0;
    uint8_t eventBase = 0, errorBase = 0;
    // Must succeed before the source is made: it negotiates XKB on this connection and supplies
    // the event base the filter compares with.
    if (!xkb_x11_setup_xkb_extension(
            connection, XKB_X11_MIN_MAJOR_XKB_VERSION, XKB_X11_MIN_MINOR_XKB_VERSION,
            XKB_X11_SETUP_XKB_EXTENSION_NO_FLAGS, &major, &minor, &eventBase, &errorBase)) {
        qCWarning(lcPlatform)
            << "The X server has no XKB extension; keys are named from /etc/default/keyboard";
        return nullptr;
    }
    const int32_t device = xkb_x11_get_core_keyboard_device_id(connection);
    // A negative id means no core keyboard was found; the source then stays null.
    if (device >= 0)
        source = new X11KeyboardLayoutSource(connection, eventBase, device);
    return source;
}

} // namespace hrl
