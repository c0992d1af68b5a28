#pragma once

// The outer frame of a top-level window: the rectangle with the title bar and borders that the
// window manager draws, which is what the settings file stores and what the user sees. Qt
// positions and sizes a window's client area; the frame around it is known only once the
// window manager has framed the window (on X11 it can be asked for before that).

#include <QList>
#include <QMargins>
#include <QObject>
#include <QRect>
#include <QSize>

class QWidget;

namespace platform {

// The frame's margins around the client area as far as they are known: on X11 the window
// manager is asked before the window is first shown (waiting briefly for its answer), once the
// window is framed the platform says; without a window manager they are zero. `window` must be
// a top-level widget; its native window is created when it does not exist yet.
QMargins frameMarginsOf(QWidget* window);

// Where to put a frame whose title bar (the strip of `titleBarHeight` at its top) would lie
// wholly outside every screen: onto the nearest screen, the frame inside it as far as it fits.
// A frame with some of its title bar on a screen stays where it is.
QRect keepTitleBarOnScreen(const QRect& frame, int titleBarHeight, const QList<QRect>& screens);

// Keeps a top-level window's frame at a wanted rectangle and its outer size at or above a
// minimum, whatever frame the window manager draws: the client area is set from the frame's
// margins before the window is first shown, and corrected once if the window manager frames it
// otherwise. Moves and resizes after that are the window manager's and the user's, and stay.
class WindowFrame : public QObject {
    Q_OBJECT
public:
    explicit WindowFrame(QWidget* window);

    // The smallest outer size. The client minimum follows from it when the window is first
    // shown and whenever the frame changes.
    void setMinimumFrameSize(const QSize& size);

    // Puts the frame at `frame` (held at the minimum size; moved onto a screen when its title
    // bar would be outside every one). Best called before the window is mapped.
    void setFrameGeometry(const QRect& frame);
    // Gives the client area `size`, the frame's top-left corner staying where it stands.
    void setClientSize(const QSize& size);
    // The frame as it stands; while the window is hidden, where it stood when it was last
    // shown, or where it will stand when it is shown.
    QRect frameGeometry() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void applyMinimum(const QMargins& margins);
    void place(const QMargins& margins);
    void checkPlacement();

    QWidget* m_window;
    QSize m_minimum;
    QRect m_wanted;
    // The frame was placed with margins that the window manager may still contradict.
    bool m_verifying = false;
    QMargins m_placedWith;
    bool m_shown = false;
    int m_corrections = 0;
};

} // namespace platform
