#include "platform/WindowPlacement.h"

#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QMargins>
#include <QScreen>
#include <QThread>
#include <QWidget>
#include <optional>

#include <xcb/xcb.h>

namespace brenmoor::platform {

namespace {

xcb_atom_t atom(xcb_connection_t* connection, const char* name) {
    const xcb_intern_atom_cookie_t cookie = xcb_intern_atom(connection, 0, uint16_t(qstrlen(name)), name);
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, cookie, nullptr);
    const xcb_atom_t result = reply != nullptr ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    free(reply);
    return result;
}

// The CARDINAL or ATOM values of a window's property; empty when it is not set.
QList<uint32_t> property(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t name, xcb_atom_t type) {
    const xcb_get_property_cookie_t cookie = xcb_get_property(connection, 0, window, name, type, 0, 1024);
    xcb_get_property_reply_t* reply = xcb_get_property_reply(connection, cookie, nullptr);
    QList<uint32_t> values;
    if (reply != nullptr && reply->format == 32) {
        const auto* data = static_cast<const uint32_t*>(xcb_get_property_value(reply));
        const int count = xcb_get_property_value_length(reply) / 4;
        values.reserve(count);
        for (int i = 0; i < count; ++i) {
            values << data[i];
        }
    }
    free(reply);
    return values;
}

// Asks the window manager which frame it will draw around the window (EWMH
// _NET_REQUEST_FRAME_EXTENTS). Nothing when not on X11, without a window manager that
// offers it, or when it does not answer quickly.
std::optional<QMargins> frameBeforeMapping(QWidget& window) {
    auto* x11 = qGuiApp != nullptr ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (x11 == nullptr || x11->connection() == nullptr) {
        return std::nullopt;
    }
    xcb_connection_t* connection = x11->connection();
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    const xcb_atom_t supported = atom(connection, "_NET_SUPPORTED");
    const xcb_atom_t request = atom(connection, "_NET_REQUEST_FRAME_EXTENTS");
    const xcb_atom_t extents = atom(connection, "_NET_FRAME_EXTENTS");
    if (request == XCB_ATOM_NONE || !property(connection, root, supported, XCB_ATOM_ATOM).contains(request)) {
        return std::nullopt;
    }

    const auto id = xcb_window_t(window.winId()); // creates the window, still unmapped
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = id;
    message.type = request;
    // A manager answers once it runs, but one that is still starting can drop the request
    // (openbox does, and a busy machine stretches its start): it is asked again every 100 ms.
    // Without an answer the window would be centred without its frame; the bound only keeps
    // a manager that never answers from holding the window back for long.
    const QDeadlineTimer deadline(2000);
    QDeadlineTimer askAgain(0);
    do {
        if (askAgain.hasExpired()) {
            xcb_send_event(connection, 0, root,
                           XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                           reinterpret_cast<const char*>(&message));
            xcb_flush(connection);
            askAgain.setRemainingTime(100);
        }
        const QList<uint32_t> values = property(connection, id, extents, XCB_ATOM_CARDINAL);
        if (values.size() == 4) {
            // left, right, top, bottom
            return QMargins(int(values[0]), int(values[2]), int(values[1]), int(values[3]));
        }
        QThread::msleep(2);
    } while (!deadline.hasExpired());
    return std::nullopt;
}

} // namespace

void windowplacement::centreOnScreen(QWidget& window) {
    const QScreen* screen = window.screen();
    if (screen == nullptr) {
        return;
    }
    const QRect area = screen->geometry();
    if (const std::optional<QMargins> frame = frameBeforeMapping(window)) {
        // The frame is measured in the screen's pixels; the window's own are larger by the
        // ratio Qt scales it by, so the frame may be a fraction of them.
        const QMarginsF scaled = QMarginsF(*frame) / window.devicePixelRatio();
        const QSizeF framed = QSizeF(window.size()).grownBy(scaled);
        const QPointF centre = QRectF(area).center();
        // The window exists now, so a move places its client area.
        window.move(
            (centre - QPointF(framed.width(), framed.height()) / 2 + QPointF(scaled.left(), scaled.top())).toPoint());
        return;
    }
    QRect placed(QPoint(), window.frameGeometry().size());
    placed.moveCenter(area.center());
    window.move(placed.topLeft());
}

} // namespace brenmoor::platform
