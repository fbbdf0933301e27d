// DrawTextW over Pango: the default sans face, word wrapping in the rectangle's width.
#include <pango/pangocairo.h>

#include <algorithm>
#include <string>

#include "platform/ui/gdi_context.h"
#include "platform/win32/text.h"

namespace sw::ui {
namespace {

// Laid out on a scratch context so that measuring needs no target image.
PangoLayout* MakeLayout(cairo_t* cr, const std::string& utf8, UINT format, int width) {
  // The layout takes its font setup from cr; DrawTextW makes cr with BeginDrawing even for
  // DT_CALCRECT, so measuring and drawing share one context.
  PangoLayout* layout = pango_cairo_create_layout(cr);
  PangoFontDescription* font = pango_font_description_from_string("Sans");
  // An absolute size is in device pixels scaled to Pango units, so 13 means 13 pixels whatever the
  // resolution setting.
  pango_font_description_set_absolute_size(font, 13 * PANGO_SCALE);
  pango_layout_set_font_description(layout, font);
  pango_font_description_free(font);
  std::string text = utf8;
  // Line breaks become spaces so Pango lays out one line; replacing byte by byte works because
  // UTF-8 never uses these bytes inside a multibyte character.
  if (format & DT_SINGLELINE) std::replace_if(text.begin(), text.end(),
                                              [](char c) { return c == '\n' || c == '\r'; }, ' ');
  pango_layout_set_text(layout, text.c_str(), static_cast<int>(text.size()));
  // Wrapping needs DT_WORDBREAK, no DT_SINGLELINE and a positive width. Otherwise the layout width
  // stays at -1, which DrawTextW tests to decide whether to place the line itself.
  if ((format & DT_WORDBREAK) && !(format & DT_SINGLELINE) && width > 0) {
    pango_layout_set_width(layout, width * PANGO_SCALE);
    pango_layout_set_wrap(layout, PANGO_WRAP_WORD);
  }
  // DT_CENTER takes precedence when DT_RIGHT is also set.
  pango_layout_set_alignment(layout, (format & DT_CENTER)  ? PANGO_ALIGN_CENTER
                                     : (format & DT_RIGHT) ? PANGO_ALIGN_RIGHT
                                                           : PANGO_ALIGN_LEFT);
  return layout;
}

}  // namespace
}  // namespace sw::ui

using namespace sw::ui;

int DrawTextW(HDC hdc, LPCWSTR text, int count, LPRECT rc, UINT format) {
  DeviceContext* dc = FindDeviceContext(hdc);
  // A null text is accepted only with a zero count.
  if (!dc || !rc || (!text && count != 0)) return 0;
  std::u16string_view view =
      count < 0 ? std::u16string_view(text, WideLength(text)) : std::u16string_view(text, count);
  // Empty text draws nothing; with DT_CALCRECT the rectangle collapses to zero height, and also to
  // zero width unless wrapping was asked for.
  if (view.empty()) {
    if (format & DT_CALCRECT) {
      rc->bottom = rc->top;
      if (!(format & DT_WORDBREAK)) rc->right = rc->left;
    }
    return 0;
  }
  int width = rc->right - rc->left;
  int height = rc->bottom - rc->top;

  cairo_t* cr = BeginDrawing(*dc, (format & DT_NOCLIP) ? nullptr : rc);
  PangoLayout* layout = MakeLayout(cr, Utf16ToUtf8(view), format, width);
  PangoRectangle ink, logical;
  pango_layout_get_pixel_extents(layout, &ink, &logical);
  int textHeight = logical.height;

  // Measuring returns before anything is painted, so the image is untouched.
  if (format & DT_CALCRECT) {
    rc->bottom = rc->top + textHeight;
    // Width is reported only for unwrapped text, because wrapped text keeps the caller's width.
    if (!(format & DT_WORDBREAK) || format & DT_SINGLELINE) rc->right = rc->left + logical.width;
    g_object_unref(layout);
    cairo_destroy(cr);
    return textHeight;
  }

  // A layout with a width aligns its lines itself; a single unwrapped line is placed.
  double x = rc->left;
  // e.g. centring text 40 pixels wide in a rectangle 100 wide starts it at left + 30.
  if (pango_layout_get_width(layout) < 0) {
    if (format & DT_CENTER)
      x += (width - logical.width) / 2;
    else if (format & DT_RIGHT)
      x += width - logical.width;
  }
  double y = rc->top;
  // Vertical placement applies only to single lines; other text starts at the top.
  if (format & DT_SINGLELINE) {
    if (format & DT_VCENTER)
      y += (height - textHeight) / 2;
    else if (format & DT_BOTTOM)
      y += height - textHeight;
  }
  // In OPAQUE mode the background fills only the logical box of the text, not the whole rectangle.
  if (dc->bkMode == OPAQUE) {
    cairo_set_source_rgb(cr, GetRValue(dc->bkColor) / 255.0, GetGValue(dc->bkColor) / 255.0,
                         GetBValue(dc->bkColor) / 255.0);
    cairo_rectangle(cr, x + logical.x, y + logical.y, logical.width, logical.height);
    cairo_fill(cr);
  }
  cairo_set_source_rgb(cr, GetRValue(dc->textColor) / 255.0, GetGValue(dc->textColor) / 255.0,
                       GetBValue(dc->textColor) / 255.0);
  cairo_move_to(cr, x, y);
  pango_cairo_show_layout(cr, layout);
  g_object_unref(layout);
  cairo_destroy(cr);
  return textHeight;
}
