/*
 * Checks that webview_zoom_from moves numbers outside 0.5 to 3.0 to the nearer end of that range
 * and refuses arguments without a number.
 */
#include "webview_zoom.h"

#include <gtest/gtest.h>

#include "test_support.h"

namespace {

using nlohmann::json;

TEST(WebViewZoom, KeepsZoomInTheReadableRange) {
    const struct {
        json zoom;
        double level;
    } cases[] = {
        {1.12, 1.12}, {1, 1.0},  {0.5, 0.5}, {3, 3.0},     {0.1, 0.5},
        {0, 0.5},     {-2, 0.5}, {7.5, 3.0}, {1e308, 3.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.zoom.dump());
        // Whole numbers count as well: 1 gives 1.0, -2 is raised to 0.5 and 1e308 is lowered to
        // 3.0.
        auto level = webview_zoom_from({{"zoom", c.zoom}});
        ASSERT_TRUE(level.ok()) << level.error();
        EXPECT_DOUBLE_EQ(level.value(), c.level);
    }
}

// A missing "zoom" and arguments that are no object get the same error as a wrong type.
TEST(WebViewZoom, RefusesWhatIsNotANumber) {
    for (const json& args : {json::object(), json{{"zoom", "1.2"}}, json{{"zoom", true}},
                             json{{"zoom", nullptr}}, json(1.2)}) {
        SCOPED_TRACE(args.dump());
        EXPECT_EQ(error_text(webview_zoom_from(args)),
                  "invalid arguments for set_webview_zoom: \"zoom\" must be a number");
    }
}

}  // namespace
