/*
 * Finds the current keyboard layout and tells which character a key types on it. An installed
 * source comes first, then the X11 one, then the names in the keyboard defaults file; named
 * layouts are compiled through one shared xkbcommon context. Compiling waits until currentLayout()
 * is called, and the result is kept until select() drops it.
 */
#include "platform/keys/KeyboardLayout.h"

#include "platform/keys/X11Session.h"
#include "platform/process/NotificationCenter.h"

#include <QFile>
#include <QRegularExpression>
#include <xkbcommon/xkbcommon.h>

namespace hrl {

// Created once and never released; it is null if creation failed, which fromNames checks.
xkb_context* sharedXkbContext() {
    static xkb_context* context = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
    return context;
}

KeyboardLayout::KeyboardLayout(xkb_keymap* keymap, quint32 group)
    : m_keymap(keymap), m_group(group) {}

KeyboardLayout::~KeyboardLayout() {
    xkb_keymap_unref(m_keymap);
}

std::unique_ptr<KeyboardLayout> KeyboardLayout::fromNames(const KeymapNames& names, quint32 group) {
    // These arrays must live until the keymap is compiled, as rmlvo only points into them.
    const QByteArray rules = names.rules.toUtf8(), model = names.model.toUtf8(),
                     layout = names.layout.toUtf8(), variant = names.variant.toUtf8(),
                     options = names.options.toUtf8();
    // A null field makes xkbcommon use its own default for it.
    auto orNull = [](const QByteArray& s) { return s.isEmpty() ? nullptr : s.constData(); };
    const xkb_rule_names rmlvo{orNull(rules), orNull(model), orNull(layout), orNull(variant),
                               orNull(options)};
    xkb_context* context = sharedXkbContext();
    xkb_keymap* keymap =
        context ? xkb_keymap_new_from_names(context, &rmlvo, XKB_KEYMAP_COMPILE_NO_FLAGS) : nullptr;
    if (!keymap)
        return nullptr;
    return std::make_unique<KeyboardLayout>(keymap, group);
}

std::optional<QString> KeyboardLayout::characters(quint32 evdevCode, bool keypad) const {
    // XKB keycodes are evdev codes plus 8: the A key, evdev 30, is keycode 38.
    const xkb_keycode_t key = evdevCode + 8;
    if (key < xkb_keymap_min_keycode(m_keymap) || key > xkb_keymap_max_keycode(m_keymap))
        return std::nullopt;
    const xkb_layout_index_t layouts = xkb_keymap_num_layouts_for_key(m_keymap, key);
    if (layouts == 0)
        return QString();
    // A group past the key's own wraps around, as the server reads it.
    const xkb_layout_index_t layout = m_group % layouts;
    // An ordinary key is read at its first level only. A keypad key is searched upward: keypad 7
    // usually has Home first, which has no character, and then the digit.
    const xkb_level_index_t levels =
        keypad ? xkb_keymap_num_levels_for_key(m_keymap, key, layout) : 1;
    for (xkb_level_index_t level = 0; level < levels; ++level) {
        const xkb_keysym_t* syms = nullptr;
        // A level with no keysym or with several gives no single character and is passed over.
        if (xkb_keymap_key_get_syms_by_level(m_keymap, key, layout, level, &syms) != 1)
            continue;
        const char32_t c = xkb_keysym_to_utf32(syms[0]);
        if (c != 0)
            return QString::fromUcs4(&c, 1);
    }
    return QString();
}

// ---- Named layouts ----

NamedKeyboardLayoutSource::NamedKeyboardLayoutSource(KeymapNames names, quint32 group)
    : m_names(std::move(names)), m_group(group) {}

void NamedKeyboardLayoutSource::select(KeymapNames names, quint32 group) {
    m_names = std::move(names);
    m_group = group;
    // Dropped before the post, so an observer that asks for the layout gets the new one. Holders
    // of the old pointer keep a valid layout.
    m_layout.reset();
    NotificationCenter::defaultCenter().post(kKeyboardSelectionDidChangeNotification);
}

std::shared_ptr<const KeyboardLayout> NamedKeyboardLayoutSource::currentLayout() {
    if (!m_layout)
        m_layout = KeyboardLayout::fromNames(m_names, m_group);
    // The given group is not carried over: the US layout is read at group 0. If this fails too,
    // the result is null and the next call tries again.
    if (!m_layout) // names xkb-data does not know: the US layout rather than none
        m_layout = KeyboardLayout::fromNames({{}, {}, QStringLiteral("us"), {}, {}});
    return m_layout;
}

KeymapNames keymapNamesFromDefaultKeyboard(const QString& path) {
    KeymapNames names;
    QFile file(path);
    if (file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        // Quotes are optional: XKBLAYOUT="de,fr" yields de,fr. A line starting with "#" does not
        // match, and a repeated name keeps its last value.
        static const QRegularExpression line(
            QStringLiteral("^\\s*(XKB[A-Z]+)\\s*=\\s*\"?([^\"\\n]*)\"?\\s*$"),
            QRegularExpression::MultilineOption);
        const QString text = QString::fromUtf8(file.read(64 * 1024));
        for (auto it = line.globalMatch(text); it.hasNext();) {
            const auto m = it.next();
            const QString value = m.captured(2).trimmed();
            if (m.captured(1) == QLatin1String("XKBMODEL"))
                names.model = value;
            else if (m.captured(1) == QLatin1String("XKBLAYOUT"))
                names.layout = value;
            else if (m.captured(1) == QLatin1String("XKBVARIANT"))
                names.variant = value;
            else if (m.captured(1) == QLatin1String("XKBOPTIONS"))
                names.options = value;
        }
    }
    // Also reached when the file cannot be opened. Model, variant and options are cleared too,
    // since they may not fit the US layout.
    if (names.layout.isEmpty())
        names = {{}, {}, QStringLiteral("us"), {}, {}};
    return names;
}

// ---- The session's source ----

namespace {
KeyboardLayoutSource* gInstalledSource = nullptr;
} // namespace

KeyboardLayoutSource& keyboardLayoutSource() {
    if (gInstalledSource)
        return *gInstalledSource;
    if (KeyboardLayoutSource* x11 = x11KeyboardLayoutSource())
        return *x11;
    // The file is read once, the first time neither other source exists; later edits to it are not
    // noticed.
    static NamedKeyboardLayoutSource fromFile(keymapNamesFromDefaultKeyboard());
    return fromFile;
}

void setKeyboardLayoutSource(KeyboardLayoutSource* source) {
    gInstalledSource = source;
}

} // namespace hrl
