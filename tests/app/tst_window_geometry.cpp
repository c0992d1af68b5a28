// The main window's frame under a real window manager: the stored Left, Top, Width and Height
// are the frame's, title bar included, and a start followed by a close writes back what it read.
// The offscreen platform draws no frames, so this runs its own X server (Xvfb) with openbox and
// shows the program's window through the xcb platform. Where the frame stands is read from the
// X server itself, not from Qt.
#include "ProgramFixture.h"

#include "keyword_db/AboutUnit.h"
#include "keyword_db/BackupUnit.h"
#include "keyword_db/GroupUnit.h"
#include "keyword_db/SettingsUnit.h"
#include "keyword_db/Unit1.h"
#include "platform/core/Dialogs.h"
#include "platform/files/Zip.h"
#include "tagger/AITaggerPro.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPixmap>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <QtGui/qguiapplication_platform.h>
#include <xcb/xcb.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

extern char** environ;

namespace {

// An X server of our own with openbox running on it, for the life of the test program.
class XSession {
public:
    // A screen of 1920 x 1080 in Qt's pixels: `scale` times as many device pixels.
    explicit XSession(int scale) : m_scale(scale) {
        if (!m_home.isValid()) {
            m_error = "no temporary folder";
            return;
        }
        if (!startServer() || !startWindowManager())
            return;
        m_ready = true;
    }
    ~XSession() {
        stop(m_windowManager);
        stop(m_server);
    }
    bool ready() const { return m_ready; }
    const std::string& error() const { return m_error; }

private:
    // Starts a program with its output silenced. It ends with the test program, even when
    // that one is killed: nothing is left running on a shared machine.
    static pid_t spawn(const std::vector<std::string>& args, const std::vector<std::string>& env,
                       int closeFd) {
        std::vector<char*> argv;
        for (const std::string& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        std::vector<char*> envp;
        for (const std::string& e : env)
            envp.push_back(const_cast<char*>(e.c_str()));
        envp.push_back(nullptr);
        const pid_t parent = getpid();
        const pid_t pid = fork();
        if (pid != 0)
            return pid;
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (getppid() != parent)
            _exit(1);
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        dup2(null, 2);
        if (closeFd >= 0)
            close(closeFd);
        execvpe(argv.front(), argv.data(), envp.data());
        _exit(127);
    }

    static std::vector<std::string> environment() {
        std::vector<std::string> env;
        for (char** e = environ; *e; ++e)
            env.emplace_back(*e);
        return env;
    }

    // Xvfb picks a free display itself and writes its number to the pipe when it is ready,
    // so test programs running side by side never meet on one display.
    bool startServer() {
        int fds[2];
        if (pipe(fds) != 0) {
            m_error = "pipe failed";
            return false;
        }
        m_server =
            spawn({"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0",
                   std::to_string(1920 * m_scale) + "x" + std::to_string(1080 * m_scale) + "x24",
                   "-nolisten", "tcp", "-nolisten", "unix"},
                  environment(), fds[0]);
        close(fds[1]);
        if (m_server < 0) {
            close(fds[0]);
            m_error = "Xvfb could not be started";
            return false;
        }
        std::string number;
        pollfd wait{fds[0], POLLIN, 0};
        while (number.find('\n') == std::string::npos && poll(&wait, 1, 60000) > 0) {
            char buffer[16];
            const ssize_t n = read(fds[0], buffer, sizeof buffer);
            if (n <= 0)
                break;
            number.append(buffer, size_t(n));
        }
        close(fds[0]);
        if (number.find('\n') == std::string::npos) {
            m_error = "Xvfb did not report its display (is the xvfb package installed?)";
            return false;
        }
        m_display = ":" + number.substr(0, number.find('\n'));
        setenv("DISPLAY", m_display.c_str(), 1);
        return true;
    }

    // openbox keeps its settings in a folder of its own, never in the user's home.
    bool startWindowManager() {
        const std::string home = QDir(m_home.path()).absolutePath().toStdString();
        std::vector<std::string> env;
        for (const std::string& e : environment())
            if (e.rfind("HOME=", 0) != 0 && e.rfind("XDG_CONFIG_HOME=", 0) != 0 &&
                e.rfind("XDG_CACHE_HOME=", 0) != 0 && e.rfind("XDG_DATA_HOME=", 0) != 0)
                env.push_back(e);
        env.push_back("HOME=" + home);
        env.push_back("XDG_CONFIG_HOME=" + home + "/config");
        env.push_back("XDG_CACHE_HOME=" + home + "/cache");
        env.push_back("XDG_DATA_HOME=" + home + "/data");
        m_windowManager = spawn({"openbox", "--sm-disable"}, env, -1);
        if (m_windowManager < 0) {
            m_error = "openbox could not be started";
            return false;
        }
        // The window manager is in charge once it announces itself on the root window.
        xcb_connection_t* c = xcb_connect(m_display.c_str(), nullptr);
        const xcb_setup_t* setup = xcb_connection_has_error(c) ? nullptr : xcb_get_setup(c);
        if (!setup) {
            xcb_disconnect(c);
            m_error = "cannot connect to Xvfb";
            return false;
        }
        const xcb_window_t root = xcb_setup_roots_iterator(setup).data->root;
        const char* name = "_NET_SUPPORTING_WM_CHECK";
        xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(
            c, xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name), nullptr);
        bool announced = false;
        for (int i = 0; atom && i < 6000 && !announced; ++i) {
            xcb_get_property_reply_t* reply = xcb_get_property_reply(
                c, xcb_get_property(c, 0, root, atom->atom, XCB_ATOM_WINDOW, 0, 1), nullptr);
            announced = reply && xcb_get_property_value_length(reply) == 4;
            free(reply);
            if (!announced)
                usleep(10000);
        }
        free(atom);
        xcb_disconnect(c);
        if (!announced)
            m_error = "openbox did not take over the display (is the openbox package installed?)";
        return announced;
    }

    static void stop(pid_t pid) {
        if (pid <= 0)
            return;
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
    }

    int m_scale = 1;
    QTemporaryDir m_home;
    pid_t m_server = -1;
    pid_t m_windowManager = -1;
    std::string m_display;
    std::string m_error;
    bool m_ready = false;
};

// The frame around a window as the X server has it: the window manager's frame window is the
// ancestor of the program's window that sits directly on the root window.
QRect outerFrame(QWidget* window) {
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    QRect result;
    auto w = xcb_window_t(window->winId());
    for (;;) {
        xcb_query_tree_reply_t* tree = xcb_query_tree_reply(c, xcb_query_tree(c, w), nullptr);
        if (!tree)
            break;
        const bool onRoot = tree->parent == tree->root;
        const xcb_window_t parent = tree->parent;
        free(tree);
        if (onRoot) {
            xcb_get_geometry_reply_t* g =
                xcb_get_geometry_reply(c, xcb_get_geometry(c, w), nullptr);
            if (g)
                result = QRect(g->x, g->y, g->width + 2 * g->border_width,
                               g->height + 2 * g->border_width);
            free(g);
            break;
        }
        w = parent;
    }
    xcb_disconnect(c);
    // The X server counts device pixels; under a scale factor Qt's pixels are larger.
    const qreal ratio = window->devicePixelRatio();
    if (ratio != 1.0)
        result = QRect(qRound(result.x() / ratio), qRound(result.y() / ratio),
                       qRound(result.width() / ratio), qRound(result.height() / ratio));
    return result;
}

// Under a scale factor the window manager's one-pixel borders are half of one of Qt's
// pixels, so a frame can stand half a pixel away from any place Qt can name.
int slack() {
    return qEnvironmentVariableIntValue("QM_TEST_SCALE") > 1 ? 1 : 0;
}

bool sameFrame(const QRect& actual, const QRect& expected) {
    const int d = slack();
    return std::abs(actual.left() - expected.left()) <= d &&
           std::abs(actual.top() - expected.top()) <= d &&
           std::abs(actual.right() - expected.right()) <= d &&
           std::abs(actual.bottom() - expected.bottom()) <= d;
}

QString describe(const QRect& r) {
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

// The frame a settings section stores.
QRect storedFrame(const QByteArray& settings, const QByteArray& section) {
    const qsizetype start = settings.indexOf("[" + section + "]");
    if (start < 0)
        return {};
    const qsizetype end = settings.indexOf("\r\n[", start + 1);
    const QByteArray text = settings.mid(start, end < 0 ? -1 : end - start);
    const auto value = [&](const QByteArray& key) {
        const qsizetype at = text.indexOf("\r\n" + key + "=");
        if (at < 0)
            return 0;
        const qsizetype from = at + key.size() + 3;
        return text.mid(from, text.indexOf("\r\n", from) - from).toInt();
    };
    return QRect(value("Left"), value("Top"), value("Width"), value("Height"));
}

// A settings section that stores a frame.
QByteArray frameSection(const QByteArray& section, const QRect& frame) {
    return "[" + section + "]\r\nWidth=" + QByteArray::number(frame.width()) +
           "\r\nHeight=" + QByteArray::number(frame.height()) +
           "\r\nLeft=" + QByteArray::number(frame.x()) +
           "\r\nTop=" + QByteArray::number(frame.y()) + "\r\n";
}

// Starts the program with these settings, waits until the window manager has framed the
// window and the frame stands where it is expected, and returns the settings the close wrote.
QByteArray startAndClose(const QByteArray& settings, const QRect& expected) {
    ProgramFixture program;
    program.makeDatabaseAt(QStringLiteral("DB/KeywordsDB.db"), {});
    if (!settings.isEmpty())
        program.writeSettings(settings);
    program.start();
    [&] {
        QTRY_VERIFY_WITH_TIMEOUT(Form1->windowHandle() && Form1->windowHandle()->isExposed(),
                                 30000);
        // Framed by the window manager: there is a title bar above the client area.
        QTRY_VERIFY_WITH_TIMEOUT(outerFrame(Form1).height() > Form1->height(), 30000);
        QTRY_VERIFY2_WITH_TIMEOUT(sameFrame(outerFrame(Form1), expected),
                                  qPrintable(describe(outerFrame(Form1))), 30000);
    }();
    if (QTest::currentTestFailed())
        return {};
    if (!program.close())
        return {};
    return program.settings();
}

QByteArray mainForm(const QRect& frame) {
    return frameSection("MainForm", frame);
}

QByteArray taggerSection(const QRect& frame) {
    return frameSection("frmAITagger", frame);
}

// The tagger's section of a settings file, up to the next section.
QByteArray taggerSectionOf(const QByteArray& settings) {
    const qsizetype start = settings.indexOf("[frmAITagger]");
    if (start < 0)
        return {};
    const qsizetype end = settings.indexOf("\r\n[", start);
    QByteArray section = settings.mid(start, end < 0 ? -1 : end + 2 - start);
    while (section.endsWith("\r\n\r\n"))
        section.chop(2);
    return section;
}

// Shows the tagger as the ribbon does, waits until its frame stands at `expected` (any frame
// when `expected` is empty), closes it with its "Exit" and returns that frame.
QRect showAndExitTagger(const QRect& expected) {
    QRect frame;
    [&] {
        Form1->dxBarLargeButtonAIClick();
        QTRY_VERIFY_WITH_TIMEOUT(
            frmTaggerPro->windowHandle() && frmTaggerPro->windowHandle()->isExposed(), 30000);
        QTRY_VERIFY_WITH_TIMEOUT(outerFrame(frmTaggerPro).height() > frmTaggerPro->height(), 30000);
        if (expected.isValid())
            QTRY_VERIFY2_WITH_TIMEOUT(sameFrame(outerFrame(frmTaggerPro), expected),
                                      qPrintable(describe(outerFrame(frmTaggerPro))), 30000);
        frame = outerFrame(frmTaggerPro);
        frmTaggerPro->ExitBtn->click();
        QTRY_VERIFY_WITH_TIMEOUT(!frmTaggerPro->isVisible(), 30000);
    }();
    return QTest::currentTestFailed() ? QRect() : frame;
}

// One run of the program: start, `cycles` times tagger and "Exit", quit. Returns the
// settings the run left, empty when the tagger did not stand where expected.
QByteArray taggerRun(const QByteArray& settings, int cycles, const QRect& expected) {
    ProgramFixture program;
    program.makeDatabaseAt(QStringLiteral("DB/KeywordsDB.db"), {});
    program.writeSettings(settings);
    program.start();
    for (int cycle = 0; cycle < cycles; ++cycle) {
        if (!showAndExitTagger(expected).isValid())
            return {};
    }
    if (!program.close())
        return {};
    return program.settings();
}

const QByteArray kKey = "[AISettings]\r\nGeminiKey=test-key\r\n";

// The windows the window manager manages, in its stacking order, bottom first.
QList<quint32> stackingOrder() {
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    QList<quint32> order;
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    const char* name = "_NET_CLIENT_LIST_STACKING";
    xcb_intern_atom_reply_t* atom =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name), nullptr);
    if (atom) {
        xcb_get_property_reply_t* reply = xcb_get_property_reply(
            c, xcb_get_property(c, 0, root, atom->atom, XCB_ATOM_WINDOW, 0, 4096), nullptr);
        if (reply && reply->format == 32) {
            const auto* ids = static_cast<const xcb_window_t*>(xcb_get_property_value(reply));
            for (int i = 0; i < xcb_get_property_value_length(reply) / 4; ++i)
                order << ids[i];
        }
        free(reply);
    }
    free(atom);
    xcb_disconnect(c);
    return order;
}

// Whether the window manager stacks `upper` above `lower`; both must be managed by it.
bool stackedAbove(QWidget* upper, QWidget* lower) {
    const QList<quint32> order = stackingOrder();
    const qsizetype up = order.indexOf(quint32(upper->winId()));
    const qsizetype low = order.indexOf(quint32(lower->winId()));
    return up >= 0 && low >= 0 && up > low;
}

// Asks the window manager to put a window's frame at `frame`, as a pager or the user's drag
// would (EWMH _NET_MOVERESIZE_WINDOW): the frame's top-left corner and the client's size,
// in the X server's device pixels.
void windowManagerPlaces(QWidget* window, const QRect& frame) {
    const QSize margins = outerFrame(window).size() - window->size();
    const qreal ratio = window->devicePixelRatio();
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    const char* name = "_NET_MOVERESIZE_WINDOW";
    xcb_intern_atom_reply_t* atom =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name), nullptr);
    xcb_client_message_event_t message;
    std::memset(&message, 0, sizeof message);
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = xcb_window_t(window->winId());
    message.type = atom ? atom->atom : xcb_atom_t(XCB_ATOM_NONE);
    // North-west gravity, x, y, width and height given, asked for by the user's side.
    message.data.data32[0] = 1u | (0xFu << 8) | (2u << 12);
    message.data.data32[1] = uint32_t(qRound(frame.x() * ratio));
    message.data.data32[2] = uint32_t(qRound(frame.y() * ratio));
    message.data.data32[3] = uint32_t(qRound((frame.width() - margins.width()) * ratio));
    message.data.data32[4] = uint32_t(qRound((frame.height() - margins.height()) * ratio));
    xcb_send_event(c, 0, root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                   reinterpret_cast<const char*>(&message));
    // A round trip: the server has taken the message before this connection closes.
    free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    free(atom);
    xcb_disconnect(c);
}

// The atom of a name on connection c, or XCB_ATOM_NONE when the server gives none.
xcb_atom_t internAtom(xcb_connection_t* c, const char* name) {
    xcb_intern_atom_reply_t* reply =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    free(reply);
    return atom;
}

// Returns once the window manager has handled everything sent to it before: what this
// program has asked of the X server is sent, and the window manager has answered a question
// asked after it (the frame extents of a window made for the purpose).
bool windowManagerRoundTrip() {
    QCoreApplication::processEvents();
    if (auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>())
        free(xcb_get_input_focus_reply(x11->connection(), xcb_get_input_focus(x11->connection()),
                                       nullptr));
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const xcb_window_t probe = xcb_generate_id(c);
    xcb_create_window(c, XCB_COPY_FROM_PARENT, probe, screen->root, 0, 0, 10, 10, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, 0, nullptr);
    const auto intern = [c](const char* name) { return internAtom(c, name); };
    const xcb_atom_t extents = intern("_NET_FRAME_EXTENTS");
    xcb_client_message_event_t message;
    std::memset(&message, 0, sizeof message);
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = probe;
    message.type = intern("_NET_REQUEST_FRAME_EXTENTS");
    xcb_send_event(c, 0, screen->root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                   reinterpret_cast<const char*>(&message));
    xcb_flush(c);
    bool answered = false;
    for (int i = 0; i < 3000 && !answered; ++i) {
        xcb_get_property_reply_t* reply = xcb_get_property_reply(
            c, xcb_get_property(c, 0, probe, extents, XCB_ATOM_CARDINAL, 0, 4), nullptr);
        answered = reply && xcb_get_property_value_length(reply) == 16;
        free(reply);
        if (!answered)
            usleep(10000);
    }
    xcb_destroy_window(c, probe);
    xcb_disconnect(c);
    // What the window manager did reaches this program's windows.
    QCoreApplication::processEvents();
    return answered;
}

// The actions the window manager allows on a window (_NET_WM_ALLOWED_ACTIONS), by name.
QStringList allowedActions(QWidget* window) {
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    const auto intern = [c](const char* name) { return internAtom(c, name); };
    QStringList names;
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        c,
        xcb_get_property(c, 0, xcb_window_t(window->winId()), intern("_NET_WM_ALLOWED_ACTIONS"),
                         XCB_ATOM_ATOM, 0, 64),
        nullptr);
    if (reply && reply->format == 32) {
        const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply));
        for (int i = 0; i < xcb_get_property_value_length(reply) / 4; ++i) {
            xcb_get_atom_name_reply_t* name =
                xcb_get_atom_name_reply(c, xcb_get_atom_name(c, atoms[i]), nullptr);
            if (name)
                names << QString::fromLatin1(xcb_get_atom_name_name(name),
                                             xcb_get_atom_name_name_length(name));
            free(name);
        }
    }
    free(reply);
    xcb_disconnect(c);
    return names;
}

// What a window asks of the window manager: its window type and Motif hints. A dialog asks for
// moving and closing only, never for minimizing or maximizing.
QString askedOfWindowManager(QWidget* window) {
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    const auto intern = [c](const char* name) { return internAtom(c, name); };
    const auto id = xcb_window_t(window->winId());
    QString asked;
    xcb_get_property_reply_t* type = xcb_get_property_reply(
        c, xcb_get_property(c, 0, id, intern("_NET_WM_WINDOW_TYPE"), XCB_ATOM_ATOM, 0, 1), nullptr);
    if (type && xcb_get_property_value_length(type) == 4)
        asked += *static_cast<const xcb_atom_t*>(xcb_get_property_value(type)) ==
                         intern("_NET_WM_WINDOW_TYPE_DIALOG")
                     ? QStringLiteral("dialog")
                     : QStringLiteral("other type");
    free(type);
    const xcb_atom_t motifAtom = intern("_MOTIF_WM_HINTS");
    xcb_get_property_reply_t* motif =
        xcb_get_property_reply(c, xcb_get_property(c, 0, id, motifAtom, motifAtom, 0, 5), nullptr);
    if (motif && xcb_get_property_value_length(motif) >= 12) {
        const auto* v = static_cast<const uint32_t*>(xcb_get_property_value(motif));
        const uint32_t flags = v[0], functions = v[1], decorations = v[2];
        // Functions: all 1, resize 2, move 4, minimize 8, maximize 16, close 32.
        // Decorations: minimize 32, maximize 64.
        if (!(flags & 1) || (functions & (1 | 8 | 16)))
            asked += QStringLiteral(", minimize or maximize allowed");
        if (flags & 1 && !(functions & 32))
            asked += QStringLiteral(", no close");
        if ((flags & 2) && (decorations & (1 | 32 | 64)))
            asked += QStringLiteral(", minimize or maximize button");
    } else {
        asked += QStringLiteral(", no Motif hints");
    }
    free(motif);
    xcb_disconnect(c);
    return asked;
}

// Asks the window manager to minimize a window, as its title bar button does (ICCCM
// WM_CHANGE_STATE to IconicState).
void minimizeByWindowManager(QWidget* window) {
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    const char* name = "WM_CHANGE_STATE";
    xcb_intern_atom_reply_t* atom =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name), nullptr);
    xcb_client_message_event_t message;
    std::memset(&message, 0, sizeof message);
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = xcb_window_t(window->winId());
    message.type = atom ? atom->atom : xcb_atom_t(XCB_ATOM_NONE);
    message.data.data32[0] = 3; // IconicState
    xcb_send_event(c, 0, root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                   reinterpret_cast<const char*>(&message));
    free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    free(atom);
    xcb_disconnect(c);
}

} // namespace

class TestWindowGeometry : public QObject {
    Q_OBJECT
private slots:
    // The first start shows the designed window at 0,0, grown to the outer minimum where the
    // window manager's frame is thinner than the one it was designed around; each later start
    // puts it back exactly, so the file does not change again.
    void fiveStartsAndClosesKeepTheFile() {
        QByteArray settings;
        QByteArray first;
        QRect expected;
        for (int run = 0; run < 5; ++run) {
            if (run == 0) {
                // The designed client area of 1072 x 767 inside this window manager's frame.
                ProgramFixture probe;
                probe.makeDatabaseAt(QStringLiteral("DB/KeywordsDB.db"), {});
                probe.start();
                QTRY_VERIFY_WITH_TIMEOUT(outerFrame(Form1).height() > Form1->height(), 30000);
                const QSize frame = outerFrame(Form1).size() - Form1->size();
                expected =
                    QRect(QPoint(0, 0), (QSize(1072, 767) + frame).expandedTo(QSize(1067, 806)));
                QVERIFY(probe.close());
            }
            settings = startAndClose(settings, expected);
            QVERIFY2(!settings.isEmpty(), qPrintable(QStringLiteral("run %1").arg(run)));
            QVERIFY2(sameFrame(storedFrame(settings, "MainForm"), expected),
                     qPrintable(describe(storedFrame(settings, "MainForm"))));
            if (run == 0)
                first = settings;
            else
                QCOMPARE(settings, first);
        }
    }

    // Stored geometry is the frame's; positions whose title bar would be outside the screen
    // (1920 x 1080 here) come back on it, others stay as they are.
    void storedFrameIsWhereTheWindowStands_data() {
        QTest::addColumn<QRect>("stored");
        QTest::addColumn<QRect>("shown");
        QTest::newRow("1100 x 850 at 60, 40")
            << QRect(60, 40, 1100, 850) << QRect(60, 40, 1100, 850);
        QTest::newRow("below the minimum") << QRect(100, 50, 800, 600) << QRect(100, 50, 1067, 806);
        QTest::newRow("partly off the right edge")
            << QRect(1500, 100, 1100, 850) << QRect(1500, 100, 1100, 850);
        QTest::newRow("off to the right and above")
            << QRect(3000, -500, 1100, 850) << QRect(820, 0, 1100, 850);
        QTest::newRow("off to the left and below")
            << QRect(-5000, 5000, 1300, 900) << QRect(0, 180, 1300, 900);
        QTest::newRow("title bar just above the screen")
            << QRect(60, -40, 1100, 850) << QRect(60, 0, 1100, 850);
    }
    void storedFrameIsWhereTheWindowStands() {
        QFETCH(QRect, stored);
        QFETCH(QRect, shown);
        const QByteArray written = startAndClose(mainForm(stored), shown);
        QVERIFY(!written.isEmpty());
        QVERIFY2(sameFrame(storedFrame(written, "MainForm"), shown), written.constData());
    }

    // The tagger first shows its designed client area at the screen's corner; from then on
    // every showing puts the frame back where the last close left it, within a run and from
    // one run to the next, so its four keys never change again.
    void taggerCyclesKeepItsFrame() {
        ProgramFixture probe;
        probe.makeDatabaseAt(QStringLiteral("DB/KeywordsDB.db"), {});
        probe.writeSettings(kKey);
        probe.start();
        const QRect first = showAndExitTagger(QRect());
        QVERIFY(first.isValid());
        QVERIFY(sameFrame(QRect(first.topLeft(), QSize(1, 1)), QRect(0, 0, 1, 1)));
        const QSize frame = first.size() - frmTaggerPro->size();
        QVERIFY(sameFrame(QRect(QPoint(0, 0), first.size()),
                          QRect(QPoint(0, 0), QSize(1049, 855) + frame)));
        QVERIFY(probe.close());
        const QByteArray written = taggerSectionOf(probe.settings());
        QVERIFY2(sameFrame(storedFrame(probe.settings(), "frmAITagger"), first),
                 written.constData());

        QByteArray settings = probe.settings();
        for (int run = 0; run < 3; ++run) {
            settings = taggerRun(settings, 3, first);
            QVERIFY2(!settings.isEmpty(), qPrintable(QStringLiteral("run %1").arg(run)));
            QCOMPARE(taggerSectionOf(settings), written);
        }
    }

    // A stored frame is where the tagger stands, held at its outer minimum of 1049 x 855;
    // a title bar outside the screen (1920 x 1080 here) comes back onto it.
    void taggerStoredFrameIsWhereItStands_data() {
        QTest::addColumn<QRect>("stored");
        QTest::addColumn<QRect>("shown");
        QTest::newRow("1200 x 900 at 100, 50")
            << QRect(100, 50, 1200, 900) << QRect(100, 50, 1200, 900);
        QTest::newRow("below the minimum") << QRect(30, 20, 900, 700) << QRect(30, 20, 1049, 855);
        QTest::newRow("title bar above the screen")
            << QRect(200, -60, 1100, 900) << QRect(200, 0, 1100, 900);
        QTest::newRow("off every screen to the left")
            << QRect(-4000, 300, 1100, 900) << QRect(0, 180, 1100, 900);
    }
    void taggerStoredFrameIsWhereItStands() {
        QFETCH(QRect, stored);
        QFETCH(QRect, shown);
        const QByteArray written = taggerRun(kKey + taggerSection(stored), 2, shown);
        QVERIFY(!written.isEmpty());
        QVERIFY2(sameFrame(storedFrame(written, "frmAITagger"), shown), written.constData());
    }

    // Moves and resizes made by the window manager for the user right after a window appears
    // are kept, the first as much as any later one, and the last is what closing stores.
    void firstMovesAndResizesAreKept_data() {
        QTest::addColumn<bool>("tagger");
        QTest::newRow("main window") << false;
        QTest::newRow("tagger") << true;
    }
    void firstMovesAndResizesAreKept() {
        QFETCH(bool, tagger);
        ProgramFixture program;
        program.makeDatabaseAt(QStringLiteral("DB/KeywordsDB.db"), {});
        const QRect stored(60, 40, 1100, 900);
        program.writeSettings(kKey + mainForm(stored) + taggerSection(stored));
        program.start();
        QWidget* window = Form1;
        if (tagger) {
            Form1->dxBarLargeButtonAIClick();
            window = frmTaggerPro;
        }
        QTRY_VERIFY_WITH_TIMEOUT(window->windowHandle() && window->windowHandle()->isExposed(),
                                 30000);
        QTRY_VERIFY2_WITH_TIMEOUT(sameFrame(outerFrame(window), stored),
                                  qPrintable(describe(outerFrame(window))), 30000);
        QVERIFY(windowManagerRoundTrip());
        const QList<QRect> steps = {QRect(300, 120, 1100, 900), QRect(340, 150, 1100, 900),
                                    QRect(340, 150, 1200, 910), QRect(340, 150, 1250, 920)};
        for (const QRect& step : steps) {
            windowManagerPlaces(window, step);
            QTRY_VERIFY2_WITH_TIMEOUT(
                sameFrame(outerFrame(window), step) && sameFrame(window->frameGeometry(), step),
                qPrintable(describe(step) + " asked, " + describe(outerFrame(window)) + " shown"),
                30000);
            QVERIFY(windowManagerRoundTrip());
            QVERIFY2(sameFrame(outerFrame(window), step),
                     qPrintable(describe(step) + " asked, " + describe(outerFrame(window)) +
                                " after the program answered"));
        }
        if (tagger) {
            frmTaggerPro->ExitBtn->click();
            QTRY_VERIFY_WITH_TIMEOUT(!frmTaggerPro->isVisible(), 30000);
        }
        QVERIFY(program.close());
        const QRect written = storedFrame(program.settings(), tagger ? "frmAITagger" : "MainForm");
        QVERIFY2(sameFrame(written, steps.last()), qPrintable(describe(written)));
    }

    // Every dialog and message box asks the window manager for a close button only; a dialog
    // minimized all the same (openbox offers it to every dialog) comes back at once, with its
    // window, so that nothing is left hidden.
    void dialogsAndBoxesOfferCloseOnly() {
        ProgramFixture program;
        program.makeDatabaseAt(QStringLiteral("DB/KeywordsDB.db"), {});
        program.start();
        QTRY_VERIFY_WITH_TIMEOUT(Form1->windowHandle() && Form1->windowHandle()->isExposed(),
                                 30000);
        for (QDialog* dialog :
             {static_cast<QDialog*>(BackupForm), static_cast<QDialog*>(GroupFrm),
              static_cast<QDialog*>(SettingsFrm), static_cast<QDialog*>(AboutFrm)}) {
            dialog->show();
            QTRY_VERIFY_WITH_TIMEOUT(dialog->windowHandle() && dialog->windowHandle()->isExposed(),
                                     30000);
            QCOMPARE(dialog->objectName() + ": " + askedOfWindowManager(dialog),
                     dialog->objectName() + ": dialog");
            QVERIFY(
                !allowedActions(dialog).contains(QStringLiteral("_NET_WM_ACTION_MAXIMIZE_VERT")));
            if (dialog == SettingsFrm) {
                QVERIFY(windowManagerRoundTrip());
                const QRect before = outerFrame(dialog);
                minimizeByWindowManager(dialog);
                QVERIFY(windowManagerRoundTrip());
                QTRY_VERIFY_WITH_TIMEOUT(!dialog->isMinimized() && !Form1->isMinimized() &&
                                             dialog->windowHandle()->isExposed() &&
                                             Form1->windowHandle()->isExposed(),
                                         30000);
                // Back where it stood, not moved by the height of its title bar, once the
                // window manager's restoring animation is over.
                QTRY_VERIFY2_WITH_TIMEOUT(sameFrame(outerFrame(dialog), before),
                                          qPrintable(describe(outerFrame(dialog)) + " after, " +
                                                     describe(before) + " before"),
                                          30000);
            }
            dialog->hide();
        }

        // A message box, and one over a dialog that stays on top.
        program.dialogs.realDialogs = true;
        QStringList seen;
        QTimer poll;
        poll.setInterval(10);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || !box->windowHandle() || !box->windowHandle()->isExposed())
                return;
            seen << askedOfWindowManager(box);
            box->done(0);
        });
        poll.start();
        platform::showMessage(QStringLiteral("A plain message."));
        QTimer::singleShot(0, SettingsFrm, [] { SettingsFrm->show(); });
        QTRY_VERIFY_WITH_TIMEOUT(
            SettingsFrm->windowHandle() && SettingsFrm->windowHandle()->isExposed(), 30000);
        platform::showWarning(QStringLiteral("A warning over the settings."));
        poll.stop();
        SettingsFrm->hide();
        program.dialogs.realDialogs = false;
        QCOMPARE(seen, QStringList({"dialog", "dialog"}));
    }

    // The about window's banner is drawn at the screen's pixel ratio (2 in the scaled run), so
    // its title is as sharp as the labels beside it.
    void aboutBannerAtTheScreensRatio() {
        ProgramFixture program;
        program.makeDatabaseAt(QStringLiteral("DB/KeywordsDB.db"), {});
        program.start();
        AboutFrm->show();
        QTRY_VERIFY_WITH_TIMEOUT(AboutFrm->windowHandle() && AboutFrm->windowHandle()->isExposed(),
                                 30000);
        const qreal ratio = AboutFrm->devicePixelRatioF();
        QCOMPARE(ratio, qreal(std::max(1, qEnvironmentVariableIntValue("QM_TEST_SCALE"))));
        const QPixmap banner = AboutFrm->cxImage1->pixmap();
        QCOMPARE(banner.devicePixelRatio(), ratio);
        QCOMPARE(banner.size(), QSize(397, 145) * ratio);
        QCOMPARE(banner.deviceIndependentSize().toSize(), AboutFrm->cxImage1->size());
        AboutFrm->hide();
        QTRY_COMPARE(TAboutFrm::downloadsRunning(), 0);
    }

    // "Backup and Restore" stays on top. What a restore opens over it, the archive's file
    // dialog, the message that the extraction is done and the dialog that opens a database,
    // must stand above it, or the user faces a dialog that does not answer. These are the
    // program's real dialogs, answered from here once the window manager has stacked them.
    void boxesOfARestoreStandAboveTheDialog() {
        ProgramFixture program;
        program.makeDatabaseAt(QStringLiteral("DB/KeywordsDB.db"), {});
        program.folder.write(QStringLiteral("words.txt"), "dog->canine\r\n");
        const QString archive = program.folder.file(QStringLiteral("backup.zip"));
        {
            platform::ZipWriter zip(archive);
            zip.addFile(QStringLiteral("GettyDict.txt"),
                        program.folder.file(QStringLiteral("words.txt")));
            zip.close();
        }
        program.start();
        QTRY_VERIFY_WITH_TIMEOUT(Form1->windowHandle() && Form1->windowHandle()->isExposed(),
                                 30000);
        program.dialogs.realDialogs = true;

        // What was seen of each dialog over the backup window: its kind and whether the
        // window manager put it above.
        QStringList seen;
        bool restoreClicked = false;
        QWidget* current = nullptr;
        QElapsedTimer shownFor;
        QTimer poll;
        poll.setInterval(10);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal || !modal->windowHandle() || !modal->windowHandle()->isExposed())
                return;
            if (modal == BackupForm) {
                if (!restoreClicked) {
                    restoreClicked = true;
                    // The whole restore runs inside the click; the dialog closes after it.
                    QTimer::singleShot(0, BackupForm, [] {
                        BackupForm->cxButton3->click();
                        BackupForm->close();
                    });
                }
                return;
            }
            if (modal != current) {
                current = modal;
                shownFor.start();
            }
            const bool above = stackedAbove(modal, BackupForm);
            // The window manager stacks a new window at once; a generous while for a busy
            // machine before it counts as beneath.
            if (!above && shownFor.elapsed() < 5000)
                return;
            auto* files = qobject_cast<QFileDialog*>(modal);
            const QString kind = files ? files->windowTitle() : QStringLiteral("message");
            seen << kind + (above ? QStringLiteral(": above") : QStringLiteral(": beneath"));
            current = nullptr;
            if (files && seen.size() == 1) {
                // Typed into the name box: the dialog may still be reading its folder.
                if (auto* name = files->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
                    name->setText(archive);
                QMetaObject::invokeMethod(files, "accept");
            } else if (files) {
                files->reject();
            } else {
                static_cast<QDialog*>(modal)->done(0);
            }
        });
        poll.start();
        Form1->dxBarLargeButton9Click();
        poll.stop();
        program.dialogs.realDialogs = false;

        QCOMPARE(seen.size(), 3);
        QVERIFY2(seen.at(0).endsWith(QStringLiteral(": above")), qPrintable(seen.join('\n')));
        QCOMPARE(seen.at(1), QStringLiteral("message: above"));
        QCOMPARE(seen.at(2), QStringLiteral("Open database: above"));
        QCOMPARE(program.folder.read(QStringLiteral("GettyDict.txt")),
                 QByteArray("dog->canine\r\n"));
    }
};

int main(int argc, char** argv) {
    // QM_TEST_SCALE=2 runs every case again at scale factor 2, where the window manager's
    // device pixels and Qt's pixels differ.
    const int scale = std::max(1, qEnvironmentVariableIntValue("QM_TEST_SCALE"));
    XSession session(scale);
    if (!session.ready()) {
        std::fprintf(stderr, "No X session for the test: %s\n", session.error().c_str());
        return 1;
    }
    qputenv("QT_QPA_PLATFORM", "xcb");
    if (scale != 1)
        qputenv("QT_SCALE_FACTOR", QByteArray::number(scale));
    int result = 0;
    {
        QApplication app(argc, argv);
        TestWindowGeometry test;
        result = QTest::qExec(&test, argc, argv);
    }
    return result;
}

#include "tst_window_geometry.moc"
