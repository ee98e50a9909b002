/*
 * Grabs desktop hotkeys from the X server and calls their handlers when the keys are pressed.
 * registerHotkey translates the key to a keysym and then to keycodes, grabs these on the root
 * window and stores the result in m_grabs by identifier. nativeEventFilter later compares each
 * root key press with those entries and queues the matching handler. Grabbing, releasing and
 * matching must agree on the modifier masks, so a change to lockMasks or maskOf affects all three.
 */
#include "x11_hotkey_service.h"

#include <QGuiApplication>

#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

#include <cstdlib>

namespace {

// X11 key symbols of the USB HID usages the hotkeys use.
xcb_keysym_t keysymOf(std::uint32_t usageCode)
{
    switch (usageCode) {
    case 0x7002C:
        return 0x0020; // XK_space
    case 0x7004F:
        return 0xff53; // XK_Right
    case 0x70050:
        return 0xff51; // XK_Left
    case 0x70052:
        return 0xff52; // XK_Up
    case 0x70051:
        return 0xff54; // XK_Down
    default:
        break;
    }
    // Letters map by offset to lower-case keysyms: 0x7000F gives 0x61 + 11 = 0x6c, the symbol of
    // "l".
    if (usageCode >= 0x70004 && usageCode <= 0x7001D)
        return xcb_keysym_t(0x0061 + (usageCode - 0x70004)); // XK_a ...
    // Zero means no symbol; registerHotkey then finds no keycodes and reports the hotkey as
    // unavailable.
    return 0;
}

std::uint16_t maskOf(const QList<HotkeyModifier> &modifiers)
{
    // Shift + Command moves windows on common desktops: it is Ctrl + Alt here.
    std::uint16_t mask = 0;
    // Bits are combined with OR, so duplicates do no harm: Shift and Command give 0x04 | 0x08 =
    // 0x0c, and adding Control changes nothing.
    for (HotkeyModifier modifier : modifiers) {
        switch (modifier) {
        case HotkeyModifier::shift:
        case HotkeyModifier::control:
            mask |= XCB_MOD_MASK_CONTROL;
            break;
        case HotkeyModifier::command:
        case HotkeyModifier::alt:
            mask |= XCB_MOD_MASK_1;
            break;
        }
    }
    return mask;
}

// Caps Lock and Num Lock must not keep a hotkey from working.
constexpr std::uint16_t lockMasks[]
    = {0, XCB_MOD_MASK_LOCK, XCB_MOD_MASK_2, XCB_MOD_MASK_LOCK | XCB_MOD_MASK_2};

} // namespace

std::unique_ptr<X11HotkeyService> X11HotkeyService::create()
{
    // nativeInterface returns null when Qt runs on another platform, which the caller sees as a
    // null service.
    auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !x11->connection())
        return nullptr;
    xcb_connection_t *connection = x11->connection();
    const xcb_setup_t *setup = xcb_get_setup(connection);
    const xcb_screen_iterator_t screens = xcb_setup_roots_iterator(setup);
    if (!screens.data)
        return nullptr;
    // The grabs go on the root window of the first screen that the setup lists.
    return std::unique_ptr<X11HotkeyService>(new X11HotkeyService(connection, screens.data->root));
}

X11HotkeyService::X11HotkeyService(xcb_connection_t *connection, std::uint32_t root)
    : m_connection(connection)
    , m_root(root)
    , m_symbols(xcb_key_symbols_alloc(connection))
{
    qGuiApp->installNativeEventFilter(this);
}

X11HotkeyService::~X11HotkeyService()
{
    // The application object may already be gone when the service is destroyed.
    if (qGuiApp)
        qGuiApp->removeNativeEventFilter(this);
    for (const auto &[id, grab] : m_grabs)
        ungrab(grab);
    // xcb buffers requests, so the releases above might not reach the server without this flush.
    xcb_flush(m_connection);
    xcb_key_symbols_free(m_symbols);
}

void X11HotkeyService::ungrab(const Grab &grab)
{
    // Releases the same combinations that registerHotkey grabs: for modifiers 0x0c these are 0x0c,
    // 0x0e, 0x1c and 0x1e on each keycode. Callers flush afterwards.
    for (std::uint8_t keycode : grab.keycodes) {
        for (std::uint16_t lock : lockMasks)
            xcb_ungrab_key(m_connection, keycode, m_root, grab.modifiers | lock);
    }
}

QCoro::Task<void> X11HotkeyService::registerHotkey(
    SystemHotkey hotkey, std::function<void()> handler)
{
    const xcb_keysym_t keysym = keysymOf(hotkey.usageCode);
    // One symbol can sit on several keycodes. The array ends with XCB_NO_SYMBOL and belongs to the
    // caller, so it is freed below before anything can throw.
    xcb_keycode_t *codes = keysym ? xcb_key_symbols_get_keycode(m_symbols, keysym) : nullptr;
    Grab grab;
    grab.modifiers = maskOf(hotkey.modifiers);
    grab.handler = std::move(handler);
    for (xcb_keycode_t *code = codes; code && *code != XCB_NO_SYMBOL; ++code)
        grab.keycodes.push_back(*code);
    std::free(codes);
    // Thrown before m_grabs is touched, so an earlier registration of this identifier stays in
    // force.
    if (grab.keycodes.empty())
        throw HotkeyError(HotkeyError::Kind::unavailable,
            QStringLiteral("no key for the hotkey ") + systemHotkeyLabel(hotkey));

    // Another registration of the same identifier is replaced.
    if (auto old = m_grabs.find(hotkey.identifier); old != m_grabs.end()) {
        // Must come before the new grabs: if both use the same key, a later release would take the
        // new grab away too.
        ungrab(old->second);
        m_grabs.erase(old);
    }
    // owner_events off: a press always comes as an event of the root window, also while one of
    // the app's windows has the focus.
    bool refused = false;
    for (std::uint8_t keycode : grab.keycodes) {
        for (std::uint16_t lock : lockMasks) {
            const xcb_void_cookie_t cookie = xcb_grab_key_checked(m_connection, 0, m_root,
                grab.modifiers | lock, keycode, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
            // Waits for the server's answer to this one grab, so a refusal is known here and does
            // not turn up later in the event loop.
            if (xcb_generic_error_t *error = xcb_request_check(m_connection, cookie)) {
                refused = true; // BadAccess: another client holds this grab
                std::free(error);
            }
        }
    }
    if (refused) {
        // Some combinations may have been granted before or after the refused one. Releasing the
        // whole set leaves no partial hotkey, and has no effect on grabs held by other clients.
        // The replaced registration is not restored.
        ungrab(grab);
        xcb_flush(m_connection);
        throw HotkeyError(HotkeyError::Kind::taken,
            QStringLiteral("the hotkey ") + systemHotkeyLabel(hotkey)
                + QStringLiteral(" is used by another program"));
    }
    xcb_flush(m_connection);
    // emplace would keep an existing entry, so this relies on the erase above.
    m_grabs.emplace(hotkey.identifier, std::move(grab));
    co_return;
}

QCoro::Task<void> X11HotkeyService::unregisterHotkey(QString identifier)
{
    if (auto found = m_grabs.find(identifier); found != m_grabs.end()) {
        ungrab(found->second);
        m_grabs.erase(found);
        xcb_flush(m_connection);
    }
    co_return;
}

QCoro::Task<void> X11HotkeyService::unregisterAll()
{
    for (const auto &[id, grab] : m_grabs)
        ungrab(grab);
    m_grabs.clear();
    xcb_flush(m_connection);
    co_return;
}

bool X11HotkeyService::nativeEventFilter(const QByteArray &eventType, void *message, qintptr *)
{
    if (eventType != "xcb_generic_event_t")
        return false;
    const auto *event = static_cast<const xcb_generic_event_t *>(message);
    // The top bit marks events sent by another client and is not part of the event type.
    if ((event->response_type & ~0x80) != XCB_KEY_PRESS)
        return false;
    const auto *press = static_cast<const xcb_key_press_event_t *>(message);
    if (press->event != m_root)
        return false;
    // Removes the lock bits that the extra grabs let through: Ctrl and Alt with Num Lock on arrive
    // as 0x1c and become 0x0c.
    const std::uint16_t state = press->state & ~(XCB_MOD_MASK_LOCK | XCB_MOD_MASK_2);
    for (const auto &[id, grab] : m_grabs) {
        // Shift and Mod4 are compared as well, so a press with either held down does not match a
        // hotkey that lacks it.
        if (grab.modifiers
            != (state
                & (XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1 | XCB_MOD_MASK_SHIFT | XCB_MOD_MASK_4)))
            continue;
        for (std::uint8_t keycode : grab.keycodes) {
            if (keycode == press->detail) {
                // The handler may change the grabs: it runs after this event.
                QMetaObject::invokeMethod(qGuiApp, grab.handler, Qt::QueuedConnection);
                // True stops Qt from handling the press further. The queued call has its own copy
                // of the handler, so it still works if the grab is erased first.
                return true;
            }
        }
    }
    return false;
}
