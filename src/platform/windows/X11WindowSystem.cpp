/*
 * Talks to the window manager and follows the compositor over Qt's own xcb connection.
 * Construction only sends its questions; the first use of an atom or of the compositor state
 * collects the answers in settle(), which also starts the selection events that
 * nativeEventFilter() turns into compositorChanged. Window states go out by two routes: a message
 * to the root window for a mapped window, a property written directly for one that is not. While
 * the whole application skips the taskbar, an event filter applies the states to each window as it
 * is shown.
 */
#include "platform/windows/X11WindowSystem.h"

#include "platform/process/Logging.h"

#include <QByteArray>
#include <QGuiApplication>
#include <QWindow>
#include <cstdlib>
#include <memory>
#include <xcb/xfixes.h>

namespace hrl {

namespace {

// Owns an xcb reply, which the library allocates with malloc and the caller must free. It may hold
// null when a request failed.
template <typename T> using Reply = std::unique_ptr<T, decltype(&std::free)>;

template <typename T> Reply<T> reply(T* r) {
    return Reply<T>(r, &std::free);
}

constexpr quint32 kAllDesktops = 0xFFFFFFFF;
// What a window asked for itself with setSkipTaskbar.
constexpr const char* kOwnSkipTaskbar = "hrlSkipTaskbar";
// Set on a window between its show event and its first exposure in agent mode.
constexpr const char* kSkipTaskbarToConfirm = "hrlSkipTaskbarToConfirm";
// EWMH source indication: 1 marks a request from a normal application.
constexpr quint32 kSourceApplication = 1;

// The X screen of the display name ("host:display.screen"); 0 without one.
int screenNumber() {
    const QByteArray display = qgetenv("DISPLAY");
    const int dot = display.lastIndexOf('.');
    const int colon = display.lastIndexOf(':');
    // Only a dot after the last colon separates a screen: ":0.1" gives 1, "my.host:0" gives 0, and
    // an unset variable (both positions -1) gives 0.
    if (dot <= colon)
        return 0;
    bool ok = false;
    const int n = display.mid(dot + 1).toInt(&ok);
    return ok ? n : 0;
}

} // namespace

std::unique_ptr<X11WindowSystem> X11WindowSystem::create() {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    if (!connection)
        return nullptr;
    const int screen = screenNumber();
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(connection));
    // Stops at the end of the list, so asking for screen 1 on a server with one screen leaves rem
    // at 0 and create() returns null.
    for (int i = 0; i < screen && it.rem; ++i)
        xcb_screen_next(&it);
    if (!it.rem)
        return nullptr;
    return std::unique_ptr<X11WindowSystem>(new X11WindowSystem(connection, it.data->root, screen));
}

X11WindowSystem::X11WindowSystem(xcb_connection_t* connection, xcb_window_t root, int screen)
    : m_connection(connection), m_root(root) {
    // For screen 0 this is "_NET_WM_CM_S0". The array below keeps only a pointer into it, so it
    // must live until the requests are sent.
    const QByteArray compositorSelection = "_NET_WM_CM_S" + QByteArray::number(screen);
    std::array<const char*, AtomCount> names{};
    names[CompositorSelection] = compositorSelection.constData();
    names[CurrentDesktop] = "_NET_CURRENT_DESKTOP";
    names[WmState] = "_NET_WM_STATE";
    names[SkipTaskbar] = "_NET_WM_STATE_SKIP_TASKBAR";
    names[SkipPager] = "_NET_WM_STATE_SKIP_PAGER";
    names[WmDesktop] = "_NET_WM_DESKTOP";
    Pending pending{};
    // Only sends the requests; the cookies let settle() fetch the replies later without one round
    // trip per name.
    for (size_t i = 0; i < AtomCount; ++i)
        pending.atoms[i] = xcb_intern_atom(m_connection, false, uint16_t(qstrlen(names[i])), names[i]);
    const xcb_query_extension_reply_t* xfixes = xcb_get_extension_data(m_connection, &xcb_xfixes_id);
    pending.xfixes = xfixes && xfixes->present;
    if (pending.xfixes) {
        // XFixes requires the client to state its version before it makes other requests of the
        // extension.
        pending.xfixesVersion = xcb_xfixes_query_version(m_connection, XCB_XFIXES_MAJOR_VERSION, XCB_XFIXES_MINOR_VERSION);
        pending.xfixesEvent = xfixes->first_event;
        // Until settle() sets m_xfixesEvent, the filter lets everything pass, so compositor
        // changes are followed only from the first settle() on.
        QCoreApplication::instance()->installNativeEventFilter(this);
    } else {
        qCWarning(lcPlatform,
                  "The X server has no XFixes extension: compositor changes are not followed");
    }
    // Without the flush the requests could sit in the output buffer and the first settle() would
    // have to wait for them.
    xcb_flush(m_connection);
    m_pending = pending;
}

void X11WindowSystem::settle() const {
    if (!m_pending)
        return;
    const Pending pending = *m_pending;
    // Cleared before any further work: readCompositor() below calls atom(), which enters settle()
    // again and must find nothing pending, or the same replies would be fetched twice.
    m_pending.reset();
    for (size_t i = 0; i < AtomCount; ++i) {
        auto r = reply(xcb_intern_atom_reply(m_connection, pending.atoms[i], nullptr));
        // A failed request leaves XCB_ATOM_NONE instead of stopping the rest.
        m_atoms[i] = r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
    }
    if (pending.xfixes) {
        // The version itself is not used; fetching the reply just completes the exchange.
        reply(xcb_xfixes_query_version_reply(m_connection, pending.xfixesVersion, nullptr));
        xcb_xfixes_select_selection_input(
            m_connection, m_root, m_atoms[CompositorSelection],
            XCB_XFIXES_SELECTION_EVENT_MASK_SET_SELECTION_OWNER |
                XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_WINDOW_DESTROY |
                XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_CLIENT_CLOSE);
        xcb_flush(m_connection);
        m_xfixesEvent = pending.xfixesEvent;
    }
    // Read after the events were selected, so a compositor that starts in between shows up here or
    // as an event and is not missed.
    m_compositor = readCompositor();
}

X11WindowSystem::~X11WindowSystem() {
    if (m_pending) {
        // Replies nobody will collect are discarded, so that xcb does not keep them queued on a
        // connection that Qt goes on using.
        for (const xcb_intern_atom_cookie_t& c : m_pending->atoms)
            xcb_discard_reply(m_connection, c.sequence);
        if (m_pending->xfixes)
            xcb_discard_reply(m_connection, m_pending->xfixesVersion.sequence);
    }
    // The object can be a static that outlives the application, in which case there is no filter
    // list to leave.
    if (QCoreApplication::instance())
        QCoreApplication::instance()->removeNativeEventFilter(this);
}

bool X11WindowSystem::readCompositor() const {
    auto r = reply(xcb_get_selection_owner_reply(
        m_connection, xcb_get_selection_owner(m_connection, atom(CompositorSelection)), nullptr));
    // A compositor owns this selection for as long as it runs, so no owner, or no reply, counts as
    // no compositor.
    return r && r->owner != XCB_WINDOW_NONE;
}

quint32 X11WindowSystem::currentDesktop() const {
    auto r = reply(xcb_get_property_reply(m_connection,
                                          xcb_get_property(m_connection, false, m_root,
                                                           atom(CurrentDesktop),
                                                           XCB_ATOM_CARDINAL, 0, 1),
                                          nullptr));
    // A missing or malformed property is taken as desktop 0.
    if (!r || r->format != 32 || xcb_get_property_value_length(r.get()) < 4)
        return 0;
    return *static_cast<const quint32*>(xcb_get_property_value(r.get()));
}

// EWMH requests are sent to the root window with these two masks, which is how the window manager
// receives them; the window concerned is named inside the event.
void X11WindowSystem::sendToRoot(xcb_window_t window, xcb_atom_t type, const quint32 (&data)[5]) {
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = window;
    event.type = type;
    for (int i = 0; i < 5; ++i)
        event.data.data32[i] = data[i];
    xcb_send_event(m_connection, false, m_root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&event));
}

void X11WindowSystem::changeState(QWindow* window, bool add, xcb_atom_t first, xcb_atom_t second,
                                  bool unmapped) {
    // winId() creates the native window if there is none yet, so the property below has something
    // to be set on.
    const xcb_window_t id = xcb_window_t(window->winId());
    const xcb_atom_t state = atom(WmState);
    if (window->isVisible() && !unmapped) {
        sendToRoot(id, state, {add ? 1u : 0u, first, second, kSourceApplication, 0});
    } else {
        // The property is replaced as a whole, so the present states are read first to keep those
        // not concerned here. Adding the skip states to [ABOVE, SKIP_TASKBAR] gives [ABOVE,
        // SKIP_TASKBAR, SKIP_PAGER].
        auto r = reply(xcb_get_property_reply(
            m_connection, xcb_get_property(m_connection, false, id, state, XCB_ATOM_ATOM, 0, 64),
            nullptr));
        QList<xcb_atom_t> atoms;
        if (r && r->format == 32) {
            const auto* values = static_cast<const xcb_atom_t*>(xcb_get_property_value(r.get()));
            atoms = QList<xcb_atom_t>(values, values + xcb_get_property_value_length(r.get()) / 4);
        }
        for (xcb_atom_t a : {first, second}) {
            // Removing before appending keeps a state from being listed twice.
            atoms.removeAll(a);
            if (add)
                atoms.append(a);
        }
        xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, id, state, XCB_ATOM_ATOM, 32,
                            uint32_t(atoms.size()), atoms.constData());
    }
    xcb_flush(m_connection);
}

void X11WindowSystem::setSkipTaskbar(QWindow* window, bool skip) {
    if (!window)
        return;
    // Remembered on the window itself, so the wish survives a period in which the whole
    // application skips the taskbar.
    window->setProperty(kOwnSkipTaskbar, skip);
    applySkipTaskbar(window, false);
}

void X11WindowSystem::applySkipTaskbar(QWindow* window, bool unmapped) {
    // Either wish is enough: a window that asked to skip stays out when the application mode ends,
    // while one that did not returns.
    const bool skip = applicationSkipsTaskbar() || window->property(kOwnSkipTaskbar).toBool();
    changeState(window, skip, atom(SkipTaskbar), atom(SkipPager),
                unmapped);
}

void X11WindowSystem::setApplicationSkipsTaskbar(bool skip) {
    // Returning on an unchanged value also avoids walking the windows again for nothing.
    if (skip == applicationSkipsTaskbar())
        return;
    // Stored first, because applySkipTaskbar() reads it for the windows below.
    WindowSystem::setApplicationSkipsTaskbar(skip);
    if (skip)
        QCoreApplication::instance()->installEventFilter(this);
    else
        QCoreApplication::instance()->removeEventFilter(this);
    // Windows without a native window yet are told when they are shown.
    for (QWindow* window : QGuiApplication::topLevelWindows())
        if (window->handle())
            applySkipTaskbar(window, false);
}

bool X11WindowSystem::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    // isWindowType() is what makes the cast to QWindow below valid.
    if ((type != QEvent::Show && type != QEvent::Expose) || !watched->isWindowType())
        return false;
    auto* window = static_cast<QWindow*>(watched);
    if (!window->isTopLevel() || window->type() == Qt::Popup || window->type() == Qt::ToolTip)
        return false;
    if (type == QEvent::Show) {
        // A window's show event comes before Qt maps it, and Qt keeps the states it finds.
        applySkipTaskbar(window, true);
        window->setProperty(kSkipTaskbarToConfirm, true);
    } else if (window->property(kSkipTaskbarToConfirm).toBool()) {
        // A window shown again soon after it was hidden keeps its X window: the window
        // manager may still be clearing the states of the old mapping when the new ones are
        // written. Once mapped, it is told again, as a mapped window is told.
        window->setProperty(kSkipTaskbarToConfirm, false);
        applySkipTaskbar(window, false);
    }
    // The event is only observed and goes on to its window.
    return false;
}

void X11WindowSystem::setOnAllDesktops(QWindow* window, bool all) {
    if (!window)
        return;
    const xcb_window_t id = xcb_window_t(window->winId());
    // Leaving all desktops needs a definite target, so the window lands on the one now in view.
    const quint32 desktop = all ? kAllDesktops : currentDesktop();
    const xcb_atom_t property = atom(WmDesktop);
    if (window->isVisible())
        sendToRoot(id, property, {desktop, kSourceApplication, 0, 0, 0});
    else
        xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, id, property, XCB_ATOM_CARDINAL,
                            32, 1, &desktop);
    xcb_flush(m_connection);
}

bool X11WindowSystem::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
    if (m_xfixesEvent == 0 || eventType != "xcb_generic_event_t")
        return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    // The mask drops the top bit, which marks events sent by another client. XFixes events are
    // numbered from a base the server assigns, hence the sum.
    if ((event->response_type & 0x7F) != m_xfixesEvent + XCB_XFIXES_SELECTION_NOTIFY)
        return false;
    const auto* notify = reinterpret_cast<const xcb_xfixes_selection_notify_event_t*>(event);
    if (notify->selection != atom(CompositorSelection))
        return false;
    // The other two subtypes, owner window destroyed and owner client closed, mean that the
    // compositor is gone.
    const bool active = notify->subtype == XCB_XFIXES_SELECTION_EVENT_SET_SELECTION_OWNER &&
                        notify->owner != XCB_WINDOW_NONE;
    // Only a real transition is signalled: one compositor taking over directly from another sets a
    // new owner but leaves the state active.
    if (active != m_compositor) {
        m_compositor = active;
        qCInfo(lcPlatform, "Compositor %s", active ? "started" : "stopped");
        Q_EMIT compositorChanged(active);
    }
    return false;
}

} // namespace hrl
