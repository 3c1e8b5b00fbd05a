/*
 * Draws blocks of pixels into an X window with image requests on Qt's own xcb connection. The
 * constructor asks the server about the window and creates a graphics context only if 32-bit
 * pixels can be sent unconverted. m_gc therefore doubles as the validity flag that Put and the
 * destructor test. Put itself checks sizes and queues one request, without waiting for a reply.
 */
#include "platform/WindowPixels.h"

#include <QtGui/qguiapplication.h>
#include <xcb/xcb.h>

#include <bit>
#include <cstdlib>

namespace {

// Null without a QGuiApplication or when Qt runs on a platform other than X11; the object then
// stays invalid.
xcb_connection_t* AppConnection() {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

// Window attributes carry only the visual's id, so its class and colour masks are found by walking
// every screen and depth.
const xcb_visualtype_t* FindVisual(const xcb_setup_t* setup, xcb_visualid_t id) {
    for (auto screens = xcb_setup_roots_iterator(setup); screens.rem; xcb_screen_next(&screens)) {
        for (auto depths = xcb_screen_allowed_depths_iterator(screens.data); depths.rem;
             xcb_depth_next(&depths)) {
            for (auto visuals = xcb_depth_visuals_iterator(depths.data); visuals.rem;
                 xcb_visualtype_next(&visuals)) {
                if (visuals.data->visual_id == id) return visuals.data;
            }
        }
    }
    return nullptr;
}

// The display keeps pixels of this depth in 32-bit words padded to whole words, as the caller
// hands them over.
bool WordPixels(const xcb_setup_t* setup, std::uint8_t depth) {
    for (auto formats = xcb_setup_pixmap_formats_iterator(setup); formats.rem;
         xcb_format_next(&formats)) {
        if (formats.data->depth == depth)
            return formats.data->bits_per_pixel == 32 && formats.data->scanline_pad == 32;
    }
    return false;
}

}  // namespace

WindowPixels::WindowPixels(unsigned long window) : m_connection(AppConnection()), m_window(window) {
    if (!m_connection || !window) return;
    const auto id = static_cast<xcb_window_t>(window);
    // Both replies wait for the server and are null on failure, for instance for a window that no
    // longer exists. They are malloc'ed and belong to the caller, hence the free calls below.
    xcb_get_window_attributes_reply_t* attributes = xcb_get_window_attributes_reply(
        m_connection, xcb_get_window_attributes(m_connection, id), nullptr);
    xcb_get_geometry_reply_t* geometry =
        xcb_get_geometry_reply(m_connection, xcb_get_geometry(m_connection, id), nullptr);
    const xcb_setup_t* setup = xcb_get_setup(m_connection);
    const bool hostOrder = (setup->image_byte_order == XCB_IMAGE_ORDER_LSB_FIRST) ==
                           (std::endian::native == std::endian::little);
    bool usable = false;
    if (attributes && geometry && hostOrder && WordPixels(setup, geometry->depth)) {
        const xcb_visualtype_t* visual = FindVisual(setup, attributes->visual);
        usable = visual && visual->_class == XCB_VISUAL_CLASS_TRUE_COLOR &&
                 visual->red_mask == 0xff0000 && visual->green_mask == 0xff00 &&
                 visual->blue_mask == 0xff;
        // X requires an image in this format to have the window's own depth, so it is kept for
        // Put.
        m_depth = geometry->depth;
    }
    std::free(attributes);
    std::free(geometry);
    if (!usable) return;
    // Four bytes a unit; the request's own header takes 24 bytes of it.
    m_maxRequestBytes = std::uint64_t{xcb_get_maximum_request_length(m_connection)} * 4 - 24;
    m_gc = xcb_generate_id(m_connection);
    const std::uint32_t noExposures = 0;
    xcb_create_gc(m_connection, m_gc, id, XCB_GC_GRAPHICS_EXPOSURES, &noExposures);
}

WindowPixels::~WindowPixels() {
    if (!m_gc) return;
    xcb_free_gc(m_connection, m_gc);
    // Sends the queued release now rather than with some later request.
    xcb_flush(m_connection);
}

bool WindowPixels::Put(const std::uint32_t* pixels, int x, int y, int width, int height) {
    if (!m_gc || width <= 0 || height <= 0) return false;
    // Computed in 64 bits, since 40000 x 40000 pixels come to 6.4 billion bytes.
    const std::uint64_t bytes = std::uint64_t(width) * std::uint64_t(height) * 4;
    // With a limit of 65535 units, 262116 bytes remain: 256 x 255 pixels (261120) fit, 256 x 256
    // (262144) do not. The protocol's width and height fields hold 16 bits.
    if (bytes > m_maxRequestBytes || width > 0xffff || height > 0xffff) return false;
    xcb_put_image(m_connection, XCB_IMAGE_FORMAT_Z_PIXMAP, static_cast<xcb_window_t>(m_window),
                  m_gc, static_cast<std::uint16_t>(width), static_cast<std::uint16_t>(height),
                  static_cast<std::int16_t>(x), static_cast<std::int16_t>(y), 0, m_depth,
                  static_cast<std::uint32_t>(bytes), reinterpret_cast<const std::uint8_t*>(pixels));
    return true;
}
