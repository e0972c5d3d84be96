// Whether a window manager runs on the window's X display. SDL asks the window manager for the
// fullscreen state; without one nothing happens, so the presenter lays the window over the
// display itself then.
// Our headers come first: Xlib's macros (Below, None, ...) would clash with their names.
#include "video_private.h"

#include <SDL.h>
#include <SDL_syswm.h>

#if defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace {

int IgnoreErrors(Display*, XErrorEvent*) { return 0; }

// The window named by a window's _NET_SUPPORTING_WM_CHECK property, or None.
::Window CheckWindow(Display* d, ::Window w, Atom check) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    ::Window result = None;
    if (XGetWindowProperty(d, w, check, 0, 1, False, XA_WINDOW, &type, &format, &count, &after,
                           &data) == Success &&
        type == XA_WINDOW && format == 32 && count == 1 && data)
        result = static_cast<::Window>(*reinterpret_cast<unsigned long*>(data));
    if (data) XFree(data);
    return result;
}

} // namespace

bool plat::WindowManagerRuns(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
        return true; // other video systems always have a compositor
    Display* d = info.info.x11.display;
    const Atom check = XInternAtom(d, "_NET_SUPPORTING_WM_CHECK", True);
    if (check == None) return false;
    // A window manager names a child window of its own on the root window, and that window
    // names itself; a stale property of one that has gone names a window that no longer
    // exists, which must not end the program with an X error.
    XSync(d, False);
    int (*old)(Display*, XErrorEvent*) = XSetErrorHandler(IgnoreErrors);
    const ::Window child = CheckWindow(d, DefaultRootWindow(d), check);
    const bool runs = child != None && CheckWindow(d, child, check) == child;
    XSync(d, False);
    XSetErrorHandler(old);
    return runs;
}

#else

bool plat::WindowManagerRuns(SDL_Window*) { return true; }

#endif
