// The presenter's real window on an X server without a window manager (xvfb-run gives each run
// a screen of its own size): where the window opens, how large, what it shows, resizing,
// Alt+Enter both ways, the fullscreen presentation and F12, all read back from the X server:
// window geometry and title from X, the picture from an image of the root window.
#include <gtest/gtest.h>

// Before Xlib, whose macros (Below, None) clash with the platform's names.
#include "zelt/plat_video.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

struct Rect {
    int x = 0, y = 0, w = 0, h = 0;
    bool operator==(const Rect&) const = default;
};
std::ostream& operator<<(std::ostream& o, const Rect& r) {
    return o << r.w << "x" << r.h << "+" << r.x << "+" << r.y;
}

// Our own connection to the X server the window is on, one for the whole run: an X server
// without clients resets, and refuses connections while it does.
struct XServer {
    Display* d = Connection();
    static Display* Connection() {
        static Display* d = XOpenDisplay(nullptr);
        return d;
    }
    int Width() const { return DisplayWidth(d, DefaultScreen(d)); }
    int Height() const { return DisplayHeight(d, DefaultScreen(d)); }

    // The window of that title, searched from the root down; 0 when there is none.
    ::Window Find(const std::string& title, ::Window w = 0) const {
        if (!w) w = DefaultRootWindow(d);
        char* name = nullptr;
        if (XFetchName(d, w, &name) && name) {
            const bool same = title == name;
            XFree(name);
            if (same) return w;
        }
        ::Window root = 0, parent = 0, *kids = nullptr;
        unsigned int count = 0;
        if (!XQueryTree(d, w, &root, &parent, &kids, &count)) return 0;
        ::Window found = 0;
        for (unsigned int i = 0; i < count && !found; i++) {
            XWindowAttributes a{};
            if (XGetWindowAttributes(d, kids[i], &a) && a.map_state == IsViewable) found = Find(title, kids[i]);
        }
        if (kids) XFree(kids);
        return found;
    }
    Rect Geometry(::Window w) const {
        XWindowAttributes a{};
        XGetWindowAttributes(d, w, &a);
        int x = 0, y = 0;
        ::Window child = 0;
        XTranslateCoordinates(d, w, DefaultRootWindow(d), 0, 0, &x, &y, &child);
        return {x, y, a.width, a.height};
    }
    // The whole screen as 0xRRGGBB.
    std::vector<uint32_t> Screenshot() const {
        const int w = Width(), h = Height();
        std::vector<uint32_t> px(size_t(w) * size_t(h), 0);
        XImage* im = XGetImage(d, DefaultRootWindow(d), 0, 0, unsigned(w), unsigned(h), AllPlanes, ZPixmap);
        if (!im) return px;
        for (int y = 0; y < h; y++)
            for (int x = 0; x < w; x++) px[size_t(y) * size_t(w) + size_t(x)] = uint32_t(XGetPixel(im, x, y)) & 0xFFFFFF;
        XDestroyImage(im);
        return px;
    }
    void Key(::Window w, KeySym sym, unsigned int state, bool press) const {
        XKeyEvent e{};
        e.type = press ? KeyPress : KeyRelease;
        e.display = d;
        e.window = w;
        e.root = DefaultRootWindow(d);
        e.time = CurrentTime;
        e.same_screen = True;
        e.keycode = XKeysymToKeycode(d, sym);
        e.state = state;
        XSendEvent(d, w, True, press ? KeyPressMask : KeyReleaseMask, reinterpret_cast<XEvent*>(&e));
        XFlush(d);
    }
    // A key with Alt held, as the desktop's keyboard sends it.
    void AltKey(::Window w, KeySym sym) const {
        Key(w, XK_Alt_L, 0, true);
        Key(w, sym, Mod1Mask, true);
        Key(w, sym, Mod1Mask, false);
        Key(w, XK_Alt_L, Mod1Mask, false);
    }
};

// The bounding box of the pixels of a screenshot that are not black, within a rectangle.
Rect Picture(const std::vector<uint32_t>& px, int width, const Rect& within) {
    int x0 = INT32_MAX, y0 = INT32_MAX, x1 = -1, y1 = -1;
    for (int y = within.y; y < within.y + within.h; y++)
        for (int x = within.x; x < within.x + within.w; x++)
            if (px[size_t(y) * size_t(width) + size_t(x)] != 0) {
                x0 = std::min(x0, x);
                y0 = std::min(y0, y);
                x1 = std::max(x1, x);
                y1 = std::max(y1, y);
            }
    return x1 < 0 ? Rect{} : Rect{x0, y0, x1 - x0 + 1, y1 - y0 + 1};
}

// The largest rectangle of shape aw:ah in w x h, centred (worked out here on its own).
Rect Centred(int aw, int ah, const Rect& out) {
    int w = out.w, h = int(int64_t{out.w} * ah / aw);
    if (h > out.h) {
        h = out.h;
        w = int(int64_t{out.h} * aw / ah);
    }
    return {out.x + (out.w - w) / 2, out.y + (out.h - h) / 2, w, h};
}

void ExpectNear(const Rect& got, const Rect& want, int slack) {
    EXPECT_LE(std::abs(got.x - want.x), slack) << got << " vs " << want;
    EXPECT_LE(std::abs(got.y - want.y), slack) << got << " vs " << want;
    EXPECT_LE(std::abs(got.w - want.w), slack) << got << " vs " << want;
    EXPECT_LE(std::abs(got.h - want.h), slack) << got << " vs " << want;
}

constexpr uint32_t kRed = 0xFF0000, kBlue = 0x0000FF;

class XWindow : public testing::Test {
protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "x11", 1);
        ASSERT_NE(x_.d, nullptr) << "no X server";
    }
    void TearDown() override { Close(); }

    // Opens a screen of the mode: a red frame four pixels wide around blue.
    void Open(uint32_t mode) {
        ASSERT_TRUE(PlatVideo_Init(mode));
        const uint32_t colours[] = {2u << 16 | 1, 0xFF000000u, 0, 0, 0, 0, 0xFF000000u, 0};
        PlatTagItem tags[] = {{PLAT_SA_DisplayID, mode},
                              {PLAT_SA_Colors32, reinterpret_cast<uintptr_t>(colours)},
                              {PLAT_TAG_DONE, 0}};
        screen_ = OpenScreenTagList(tags);
        ASSERT_NE(screen_, nullptr);
        const int w = screen_->Width, h = screen_->Height;
        std::vector<uint8_t> pens(size_t(w) * size_t(h), 2);
        for (int y = 0; y < h; y++)
            for (int x = 0; x < w; x++)
                if (x < 4 || y < 4 || x >= w - 4 || y >= h - 4) pens[size_t(y) * size_t(w) + size_t(x)] = 1;
        WritePixelArray8(&screen_->RastPort, 0, 0, w - 1, h - 1, pens.data(), nullptr);
        ASSERT_TRUE(Until([&] { return (win_ = x_.Find(program_invocation_short_name)) != 0; }));
    }
    void Close() {
        if (screen_) CloseScreen(screen_);
        screen_ = nullptr;
        PlatVideo_Shutdown();
    }
    // Lets video frames pass (presented, events handled) until `done`, at most two seconds.
    bool Until(const std::function<bool()>& done) {
        for (int i = 0; i < 120; i++) {
            WaitTOF();
            XSync(x_.d, False);
            if (done()) {
                for (int k = 0; k < 3; k++) WaitTOF(); // a frame or two more drawn at that size
                XSync(x_.d, False);
                return true;
            }
        }
        return false;
    }
    Rect Screen() const { return {0, 0, x_.Width(), x_.Height()}; }
    // The picture as seen on the screen inside the window.
    Rect Seen(const Rect& window) const { return Picture(x_.Screenshot(), x_.Width(), window); }

    XServer x_;
    PlatScreen* screen_ = nullptr;
    ::Window win_ = 0;
};

// Window sizes for a mode's shape: the largest whole multiple inside the desktop, else the
// largest size of the shape (worked out here on its own).
Rect ExpectedWindow(int lw, int lh, int dw, int dh) {
    int k = 1;
    while ((k + 1) * lw <= dw && (k + 1) * lh <= dh) k++;
    if (lw <= dw && lh <= dh) return {0, 0, k * lw, k * lh};
    Rect r = Centred(lw, lh, {0, 0, dw, dh});
    return {0, 0, r.w, r.h};
}

TEST_F(XWindow, OpensInsideTheDesktopAtTheLargestSizeThatFits) {
    struct Case {
        uint32_t family, size;
        int lw, lh; // the mode's shape
    } cases[] = {
        {PLAT_FAMILY_PAL, 0, 320, 240},    // shown at 4:3
        {PLAT_FAMILY_CARD, 1, 640, 480},
        {PLAT_FAMILY_CARD, 12, 1920, 1200}, // larger than either desktop
        {PLAT_FAMILY_CARD, 16, 3840, 2160},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.lw << "x" << c.lh << " on " << x_.Width() << "x" << x_.Height());
        Open(PlatMakeModeID(PLAT_PRESENT_WINDOW, c.family, c.size));
        const Rect want = ExpectedWindow(c.lw, c.lh, x_.Width(), x_.Height());
        Rect got;
        EXPECT_TRUE(Until([&] { got = x_.Geometry(win_); return got.w == want.w && got.h == want.h; })) << got;
        EXPECT_GE(got.x, 0);
        EXPECT_GE(got.y, 0);
        EXPECT_LE(got.x + got.w, x_.Width());
        EXPECT_LE(got.y + got.h, x_.Height());
        // The whole picture fills the window: its frame on every edge, blue inside.
        ExpectNear(Seen(got), got, 0);
        const std::vector<uint32_t> px = x_.Screenshot();
        EXPECT_EQ(px[size_t(got.y + got.h / 2) * size_t(x_.Width()) + size_t(got.x + got.w / 2)], kBlue);
        EXPECT_EQ(px[size_t(got.y + got.h / 2) * size_t(x_.Width()) + size_t(got.x)], kRed);
        Close();
        EXPECT_EQ(x_.Find(program_invocation_short_name), 0u) << "the window closes with the screen";
    }
}

TEST_F(XWindow, TitledAfterTheProgram) {
    Open(PlatMakeModeID(PLAT_PRESENT_WINDOW, PLAT_FAMILY_PAL, 0));
    EXPECT_NE(win_, 0u); // found by the program's name
    PlatPresent_SetTitle("karvelle");
    EXPECT_TRUE(Until([&] { return x_.Find("karvelle") == win_; }));
    PlatPresent_SetTitle(program_invocation_short_name);
}

TEST_F(XWindow, ResizedWindowKeepsThePictureFillingIt) {
    Open(PlatMakeModeID(PLAT_PRESENT_WINDOW, PLAT_FAMILY_PAL, 0)); // 4:3
    const Rect before = x_.Geometry(win_);
    // Somewhat smaller than the desktop and of another shape than the picture.
    const int w = x_.Width() * 3 / 4, h = x_.Height() * 5 / 6;
    XResizeWindow(x_.d, win_, unsigned(w), unsigned(h));
    Rect got;
    ASSERT_TRUE(Until([&] { got = x_.Geometry(win_); return got.w == w && got.h == h; })) << got;
    EXPECT_EQ(got.x, before.x);
    ExpectNear(Seen(got), Centred(4, 3, got), 1);

    // With whole multiples asked for, the picture is the largest whole multiple that fits.
    PlatPresent_SetScaling(PLAT_SCALE_INTEGER);
    int k = 1;
    while ((k + 1) * 320 <= w && (k + 1) * 240 <= h) k++;
    const Rect whole{got.x + (w - k * 320) / 2, got.y + (h - k * 240) / 2, k * 320, k * 240};
    EXPECT_TRUE(Until([&] { return Seen(got) == whole; })) << Seen(got) << " vs " << whole;
    PlatPresent_SetScaling(PLAT_SCALE_DEFAULT);
}

// A picture whose every pen shows one colour (the presenter draws it as a filled rectangle)
// lies where any other picture lies, in that colour throughout, with black bars around.
TEST_F(XWindow, OneColourPictureFillsThePlaceOfThePicture) {
    Open(PlatMakeModeID(PLAT_PRESENT_WINDOW, PLAT_FAMILY_PAL, 0)); // 4:3
    // Fit to a shape other than the picture's: bars, and a size that is no whole multiple.
    const int w = x_.Width() * 3 / 4, h = x_.Height() * 5 / 6;
    XResizeWindow(x_.d, win_, unsigned(w), unsigned(h));
    Rect got;
    ASSERT_TRUE(Until([&] { got = x_.Geometry(win_); return got.w == w && got.h == h; })) << got;
    const Rect textured = Seen(got);

    std::vector<uint32_t> green(1 + 3 * 256 + 1, 0);
    green[0] = 256u << 16;
    for (int i = 0; i < 256; i++) green[size_t(2 + 3 * i)] = 0xFF000000u;
    LoadRGB32(&screen_->ViewPort, green.data());
    ASSERT_TRUE(Until([] { return true; }));
    const std::vector<uint32_t> px = x_.Screenshot();
    const Rect flat = Picture(px, x_.Width(), got);
    EXPECT_EQ(flat, textured);
    ExpectNear(flat, Centred(4, 3, got), 1);
    size_t off = 0;
    for (int y = flat.y; y < flat.y + flat.h; y++)
        for (int x = flat.x; x < flat.x + flat.w; x++)
            off += px[size_t(y) * size_t(x_.Width()) + size_t(x)] != 0x00FF00u;
    EXPECT_EQ(off, 0u);
}

TEST_F(XWindow, AltEnterBothWaysWithoutAWindowManager) {
    Open(PlatMakeModeID(PLAT_PRESENT_WINDOW, PLAT_FAMILY_PAL, 0));
    const Rect window = x_.Geometry(win_);
    ASSERT_LT(window.w, x_.Width());
    x_.AltKey(win_, XK_Return);
    Rect got;
    EXPECT_TRUE(Until([&] { got = x_.Geometry(win_); return got == Screen(); })) << got;
    EXPECT_TRUE(PlatPresent_IsFullscreen());
    // The picture fills the screen's height at 4:3, centred.
    ExpectNear(Seen(Screen()), Centred(4, 3, Screen()), 1);

    x_.AltKey(win_, XK_Return);
    EXPECT_TRUE(Until([&] { got = x_.Geometry(win_); return got == window; })) << got << " vs " << window;
    EXPECT_FALSE(PlatPresent_IsFullscreen());
    ExpectNear(Seen(window), window, 0);
}

TEST_F(XWindow, FullscreenPresentationFillsTheDesktopAtItsResolution) {
    Open(PlatMakeModeID(PLAT_PRESENT_FULLSCREEN, PLAT_FAMILY_CARD, 11)); // 1920x1080
    Rect got;
    EXPECT_TRUE(Until([&] { got = x_.Geometry(win_); return got == Screen(); })) << got;
    EXPECT_TRUE(PlatPresent_IsFullscreen());
    ExpectNear(Seen(Screen()), Centred(16, 9, Screen()), 1);
    // Alt+Enter gives the window the presenter would have opened.
    x_.AltKey(win_, XK_Return);
    const Rect want = ExpectedWindow(1920, 1080, x_.Width(), x_.Height());
    EXPECT_TRUE(Until([&] { got = x_.Geometry(win_); return got.w == want.w && got.h == want.h; })) << got;
}

TEST_F(XWindow, F12PrintsThePathOfTheScreenshot) {
    const std::string dir = std::string(ZELT_TEST_TMP) + "/shots-" + std::to_string(x_.Width());
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const std::string cwd = std::filesystem::current_path().string();
    ASSERT_EQ(chdir(dir.c_str()), 0);
    Open(PlatMakeModeID(PLAT_PRESENT_WINDOW, PLAT_FAMILY_PAL, 0));
    // Standard output goes to a file while the key is handled.
    std::fflush(stdout);
    const int saved = dup(1);
    const int out = open((dir + "/out.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(out, 0);
    dup2(out, 1);
    x_.Key(win_, XK_F12, 0, true);
    x_.Key(win_, XK_F12, 0, false);
    const bool written = Until([&] { return std::filesystem::exists(dir + "/screenshot-0001.png"); });
    std::fflush(stdout);
    dup2(saved, 1);
    close(saved);
    close(out);
    EXPECT_EQ(chdir(cwd.c_str()), 0);
    ASSERT_TRUE(written);
    std::ifstream text(dir + "/out.txt");
    std::string line;
    std::getline(text, line);
    const std::string path = std::filesystem::canonical(dir).string() + "/screenshot-0001.png";
    EXPECT_EQ(line, "Screenshot saved to " + path);
    // The picture of the screen, at the screen's own size (PNG header: width, height).
    std::ifstream png(dir + "/screenshot-0001.png", std::ios::binary);
    std::vector<unsigned char> head(24);
    png.read(reinterpret_cast<char*>(head.data()), 24);
    auto be32 = [&](int at) { return head[at] << 24 | head[at + 1] << 16 | head[at + 2] << 8 | head[at + 3]; };
    EXPECT_EQ(be32(16), 320);
    EXPECT_EQ(be32(20), 256);
}

} // namespace
