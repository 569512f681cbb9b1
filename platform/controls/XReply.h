// XReply.h - the X server's replies as this folder's sources read them.
#pragma once

#if defined(VORLANE_HAVE_XCB)
#include <cstdlib>
#include <memory>
#include <optional>
#include <xcb/xcb.h>

namespace xreply {

// A reply of the X server, freed as the C library gave it.
template <class T>
std::unique_ptr<T, void (*)(void*)> owned(T* Reply)
{
    return std::unique_ptr<T, void (*)(void*)>(Reply, std::free);
}

// The window that the window-typed property Atom of the window W names;
// none where the property is absent or of another shape.
inline std::optional<xcb_window_t> windowNamedBy(xcb_connection_t* C, xcb_window_t W, xcb_atom_t Atom)
{
    if (W == 0 || Atom == XCB_ATOM_NONE)
        return std::nullopt;
    const auto p = owned(xcb_get_property_reply(C, xcb_get_property(C, 0, W, Atom, XCB_ATOM_WINDOW, 0, 1), nullptr));
    if (!p || p->type != XCB_ATOM_WINDOW || p->format != 32 || xcb_get_property_value_length(p.get()) < 4)
        return std::nullopt;
    return *static_cast<const xcb_window_t*>(xcb_get_property_value(p.get()));
}

}  // namespace xreply
#endif
