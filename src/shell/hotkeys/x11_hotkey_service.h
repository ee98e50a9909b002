#pragma once

#include "system_hotkey_service.h"

#include <QAbstractNativeEventFilter>

#include <map>
#include <memory>
#include <vector>

struct xcb_connection_t;
struct _XCBKeySymbols; // xcb_key_symbols_t

// System hotkeys on X11: each hotkey is an XGrabKey on the root window (through xcb), for every
// keycode of its key and with Caps Lock and Num Lock on or off; presses arrive in Qt's native
// event filter. A grab that another program holds fails as `taken`.
class X11HotkeyService : public SystemHotkeyService, public QAbstractNativeEventFilter
{
public:
    // The service of the running X11 application; null on any other platform.
    static std::unique_ptr<X11HotkeyService> create();
    ~X11HotkeyService() override;

    QCoro::Task<void> registerHotkey(SystemHotkey hotkey, std::function<void()> handler) override;
    QCoro::Task<void> unregisterHotkey(QString identifier) override;
    QCoro::Task<void> unregisterAll() override;

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *result) override;

private:
    struct Grab
    {
        std::vector<std::uint8_t> keycodes;
        std::uint16_t modifiers = 0;
        std::function<void()> handler;
    };
    X11HotkeyService(xcb_connection_t *connection, std::uint32_t root);
    void ungrab(const Grab &grab);

    xcb_connection_t *m_connection;
    std::uint32_t m_root;
    _XCBKeySymbols *m_symbols;
    std::map<QString, Grab> m_grabs;
};
