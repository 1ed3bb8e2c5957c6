// A new view paints nothing of its page until the page has loaded, and then
// paints at once; a web process that ends while the load waits ends the hold
// too. Real views under an X display (tools/desktop-session).
#include "shell/paint_hold.hpp"

#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <chrono>
#include <functional>
#include <thread>

#include "pump.hpp"

namespace velkorin {
namespace {

using namespace std::chrono_literals;

// A page in green whose image the test answers when it chooses: until then
// the page's load cannot finish.
constexpr const char* kPage =
    "<!doctype html><html><body style=\"margin: 0; background: rgb(0, 255, 0)\"><img src=\"held://page/image\">"
    "</body></html>";

struct Held {
  WebKitURISchemeRequest* image = nullptr;
  int draws = 0;    // the view was asked to draw
  int painted = 0;  // the view's own drawing ran
  bool loaded = false;
};

bool green_at_centre(GtkWidget* view) {
  GdkWindow* window = gtk_widget_get_window(view);
  const int w = gtk_widget_get_allocated_width(view), h = gtk_widget_get_allocated_height(view);
  GdkPixbuf* pixel = gdk_pixbuf_get_from_window(window, w / 2, h / 2, 1, 1);
  if (!pixel) return false;
  const guchar* p = gdk_pixbuf_get_pixels(pixel);
  const bool green = p[0] < 30 && p[1] > 225 && p[2] < 30;
  g_object_unref(pixel);
  return green;
}

class PaintHold : public ::testing::Test {
protected:
  static void SetUpTestSuite() { display_ = gtk_init_check(nullptr, nullptr); }

  void SetUp() override {
    if (!display_) GTEST_SKIP() << "no X display (run under tools/desktop-session)";
    context_ = webkit_web_context_new_ephemeral();
    webkit_web_context_register_uri_scheme(
        context_, "held",
        [](WebKitURISchemeRequest* request, gpointer data) {
          static_cast<Held*>(data)->image = WEBKIT_URI_SCHEME_REQUEST(g_object_ref(request));
        },
        &held_, nullptr);
    window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(window_), 320, 240);
    view_ = GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context_, nullptr));
    // Counts every draw the view is asked for: connected first, it runs before the hold.
    g_signal_connect(view_, "draw", G_CALLBACK(+[](GtkWidget*, cairo_t*, gpointer data) -> gboolean {
                       ++static_cast<Held*>(data)->draws;
                       return FALSE;
                     }),
                     &held_);
    hold_paint_until_loaded(WEBKIT_WEB_VIEW(view_));
    // Runs only when the view's own drawing was not stopped.
    g_signal_connect_after(view_, "draw", G_CALLBACK(+[](GtkWidget*, cairo_t*, gpointer data) -> gboolean {
                             ++static_cast<Held*>(data)->painted;
                             return FALSE;
                           }),
                           &held_);
    g_signal_connect(view_, "load-changed", G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent event, gpointer data) {
                       if (event == WEBKIT_LOAD_FINISHED) static_cast<Held*>(data)->loaded = true;
                     }),
                     &held_);
    gtk_container_add(GTK_CONTAINER(window_), view_);
    webkit_web_view_load_html(WEBKIT_WEB_VIEW(view_), kPage, "held://page/");
    gtk_widget_show_all(window_);
  }

  void TearDown() override {
    if (held_.image) g_object_unref(held_.image);
    if (window_) gtk_widget_destroy(window_);
    g_clear_object(&context_);
  }

  // The page is in, its image is asked for, and the view was drawn since.
  void expect_held() {
    ASSERT_TRUE(pump_until([&] { return held_.image != nullptr; }));
    const int draws = held_.draws;
    gtk_widget_queue_draw(window_);
    ASSERT_TRUE(pump_until([&] { return held_.draws > draws; }));
    EXPECT_EQ(held_.painted, 0);
    EXPECT_FALSE(held_.loaded);
    EXPECT_FALSE(green_at_centre(view_));
  }

  static inline bool display_ = false;
  Held held_;
  WebKitWebContext* context_ = nullptr;
  GtkWidget* window_ = nullptr;
  GtkWidget* view_ = nullptr;
};

TEST_F(PaintHold, ThePageShowsOnceItsLoadHasFinished) {
  expect_held();
  GError* missing = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "no image");
  webkit_uri_scheme_request_finish_error(held_.image, missing);
  g_error_free(missing);
  ASSERT_TRUE(pump_until([&] { return held_.loaded && held_.painted > 0; }));
  EXPECT_TRUE(pump_until([&] { return green_at_centre(view_); }));
}

TEST_F(PaintHold, AWebProcessThatEndsEndsTheHold) {
  expect_held();
  webkit_web_view_terminate_web_process(WEBKIT_WEB_VIEW(view_));
  EXPECT_TRUE(pump_until([&] { return held_.painted > 0; }));
}

}  // namespace
}  // namespace velkorin
