#include "platform/core/WindowFrame.h"

#include <QDeadlineTimer>
#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QThread>
#include <QVariant>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#if defined(QM_HAVE_XCB)
#include <QtGui/qguiapplication_platform.h>
#include <xcb/xcb.h>
#endif

namespace platform {

namespace {

const char* const kKnownMargins = "_qm_frameMargins";

#if defined(QM_HAVE_XCB) && QT_CONFIG(xcb)

xcb_atom_t atom(xcb_connection_t* c, const char* name) {
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        c, xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
    const xcb_atom_t a = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return a;
}

// _NET_FRAME_EXTENTS of a window (left, right, top, bottom), when the window manager set it.
bool readExtents(xcb_connection_t* c, xcb_window_t window, xcb_atom_t extents, QMargins& out) {
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        c, xcb_get_property(c, 0, window, extents, XCB_ATOM_CARDINAL, 0, 4), nullptr);
    bool found = false;
    if (reply && reply->format == 32 && xcb_get_property_value_length(reply) == 16) {
        const auto* v = static_cast<const uint32_t*>(xcb_get_property_value(reply));
        out = QMargins(int(v[0]), int(v[2]), int(v[1]), int(v[3]));
        found = true;
    }
    std::free(reply);
    return found;
}

bool supportedByWindowManager(xcb_connection_t* c, xcb_window_t root, xcb_atom_t wanted) {
    const xcb_atom_t supported = atom(c, "_NET_SUPPORTED");
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        c, xcb_get_property(c, 0, root, supported, XCB_ATOM_ATOM, 0, 4096), nullptr);
    bool found = false;
    if (reply && reply->format == 32) {
        const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply));
        const int count = xcb_get_property_value_length(reply) / 4;
        found = std::find(atoms, atoms + count, wanted) != atoms + count;
    }
    std::free(reply);
    return found;
}

// Asks the window manager which frame it will give the window (EWMH
// _NET_REQUEST_FRAME_EXTENTS) and waits a little for the answer. False when there is no
// window manager that offers it, or no answer came.
bool askWindowManager(QWindow* window, QMargins& out) {
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* c = x11 ? x11->connection() : nullptr;
    if (!c)
        return false;
    const auto id = static_cast<xcb_window_t>(window->winId());
    const xcb_atom_t extents = atom(c, "_NET_FRAME_EXTENTS");
    if (readExtents(c, id, extents, out))
        return true;
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const xcb_atom_t request = atom(c, "_NET_REQUEST_FRAME_EXTENTS");
    if (!screen || !supportedByWindowManager(c, screen->root, request))
        return false;

    xcb_client_message_event_t message;
    std::memset(&message, 0, sizeof message);
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = id;
    message.type = request;
    xcb_send_event(c, 0, screen->root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                   reinterpret_cast<const char*>(&message));
    xcb_flush(c);
    // A window manager answers within milliseconds; a busy machine gets some slack, and one
    // that never answers costs this once, at the first showing.
    QDeadlineTimer deadline(500);
    while (!deadline.hasExpired()) {
        if (readExtents(c, id, extents, out))
            return true;
        QThread::msleep(2);
    }
    return false;
}

#else

bool askWindowManager(QWindow*, QMargins&) {
    return false;
}

#endif

qint64 distanceSquared(const QRect& a, const QRect& b) {
    const qint64 dx = std::max({0, b.left() - a.right(), a.left() - b.right()});
    const qint64 dy = std::max({0, b.top() - a.bottom(), a.top() - b.bottom()});
    return dx * dx + dy * dy;
}

} // namespace

QMargins frameMarginsOf(QWidget* window) {
    window = window->window();
    window->winId();
    QWindow* handle = window->windowHandle();
    if (!handle)
        return {};
    const QMargins framed = handle->frameMargins();
    if (!framed.isNull())
        return framed;
    const QVariant known = window->property(kKnownMargins);
    if (known.canConvert<QMargins>() && !known.value<QMargins>().isNull())
        return known.value<QMargins>();
    QMargins asked;
    if (QGuiApplication::platformName() == QLatin1String("xcb") &&
        askWindowManager(handle, asked)) {
        // The window manager counts device pixels; the window is placed in Qt's own, which
        // differ from them under a scale factor.
        const qreal ratio = handle->devicePixelRatio();
        if (ratio > 0 && ratio != 1.0)
            asked = QMargins(qRound(asked.left() / ratio), qRound(asked.top() / ratio),
                             qRound(asked.right() / ratio), qRound(asked.bottom() / ratio));
        window->setProperty(kKnownMargins, QVariant::fromValue(asked));
        return asked;
    }
    return framed;
}

QRect keepTitleBarOnScreen(const QRect& frame, int titleBarHeight, const QList<QRect>& screens) {
    if (screens.isEmpty())
        return frame;
    const QRect titleBar(frame.topLeft(), QSize(frame.width(), std::max(1, titleBarHeight)));
    const QRect* nearest = nullptr;
    qint64 best = 0;
    for (const QRect& screen : screens) {
        if (screen.intersects(titleBar))
            return frame;
        const qint64 d = distanceSquared(screen, titleBar);
        if (!nearest || d < best) {
            nearest = &screen;
            best = d;
        }
    }
    QRect moved = frame;
    moved.moveLeft(
        std::max(nearest->left(), std::min(frame.left(), nearest->right() + 1 - frame.width())));
    moved.moveTop(
        std::max(nearest->top(), std::min(frame.top(), nearest->bottom() + 1 - frame.height())));
    return moved;
}

WindowFrame::WindowFrame(QWidget* window) : QObject(window), m_window(window) {
    window->installEventFilter(this);
}

void WindowFrame::setMinimumFrameSize(const QSize& size) {
    m_minimum = size;
    if (m_window->isVisible())
        applyMinimum(frameMarginsOf(m_window));
}

void WindowFrame::applyMinimum(const QMargins& margins) {
    if (!m_minimum.isValid())
        return;
    m_window->setMinimumSize(std::max(0, m_minimum.width() - margins.left() - margins.right()),
                             std::max(0, m_minimum.height() - margins.top() - margins.bottom()));
}

QRect WindowFrame::frameGeometry() const {
    const QWindow* handle = m_window->windowHandle();
    if (handle && m_window->isVisible() && m_window->testAttribute(Qt::WA_Mapped))
        return handle->frameGeometry();
    // Once unmapped the window manager takes its frame away, and the platform may then report
    // the client area alone.
    if (m_wanted.isValid())
        return m_wanted;
    return QRect(m_window->pos(), m_window->size().grownBy(frameMarginsOf(m_window)));
}

void WindowFrame::setClientSize(const QSize& size) {
    const QMargins margins = frameMarginsOf(m_window);
    setFrameGeometry(QRect(frameGeometry().topLeft(), size.grownBy(margins)));
}

void WindowFrame::setFrameGeometry(const QRect& frame) {
    m_wanted = QRect(frame.topLeft(), frame.size().expandedTo(m_minimum));
    const QMargins margins = frameMarginsOf(m_window);
    applyMinimum(margins);
    QList<QRect> screens;
    for (const QScreen* screen : QGuiApplication::screens())
        screens << screen->availableGeometry();
    m_wanted = keepTitleBarOnScreen(m_wanted, margins.top(), screens);
    m_corrections = 0;
    place(margins);
}

void WindowFrame::place(const QMargins& margins) {
    m_window->setGeometry(m_wanted.marginsRemoved(margins));
    m_placedWith = margins;
    // Only a window manager that frames the window can contradict the margins used here.
    m_verifying = QGuiApplication::platformName() == QLatin1String("xcb");
}

// Once the window manager has framed the window its frame is known for certain. Only a frame
// other than the one the placement assumed is corrected, so the frame stands where it was put
// rather than walking by the difference at every start. Where the margins were right, the
// frame stands wherever the window manager or the user has put it since, and that is kept:
// the check ends at the first sight of the frame, whether or not the window moved.
void WindowFrame::checkPlacement() {
    if (!m_verifying || !m_window->isVisible())
        return;
    QWindow* handle = m_window->windowHandle();
    const QMargins framed = handle ? handle->frameMargins() : QMargins();
    if (framed.isNull())
        return; // not framed yet
    applyMinimum(framed);
    if (framed == m_placedWith || frameGeometry() == m_wanted || m_corrections >= 2) {
        m_verifying = false;
        return;
    }
    ++m_corrections;
    place(framed);
}

bool WindowFrame::eventFilter(QObject* watched, QEvent* event) {
    // A window manager frames a window before it shows it: at the first exposure the frame is
    // known, and the check is over before the user can take hold of the title bar.
    if (watched == m_window->windowHandle() && event->type() == QEvent::Expose) {
        checkPlacement();
        return QObject::eventFilter(watched, event);
    }
    if (watched == m_window) {
        switch (event->type()) {
        case QEvent::Show:
            if (QWindow* handle = m_window->windowHandle())
                handle->installEventFilter(this); // once; installing again changes nothing
            if (!m_shown) {
                m_shown = true;
                // Before the window is mapped: the frame's margins give the client minimum, and
                // a window nobody placed goes where it was designed to stand. Left to itself,
                // a window manager that knows the frame already may put the client there.
                const QMargins margins = frameMarginsOf(m_window);
                applyMinimum(margins);
                if (!m_wanted.isValid()) {
                    m_wanted = QRect(m_window->pos(), m_window->size().grownBy(margins));
                    m_corrections = 0;
                    place(margins);
                }
            }
            break;
        case QEvent::Hide:
            // Where the frame stood, for the next showing and for a close that asks after
            // the window has gone.
            if (const QWindow* handle = m_window->windowHandle()) {
                if (!handle->frameMargins().isNull() || !m_wanted.isValid())
                    m_wanted = handle->frameGeometry();
            }
            m_verifying = false;
            break;
        case QEvent::Move:
        case QEvent::Resize:
            checkPlacement();
            break;
        default:
            break;
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace platform
