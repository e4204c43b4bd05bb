#pragma once
// The scripted page: a JSON file named by QUILLPAD_FAKE_WEBVIEW2_SCRIPT that
// says what each page does once it has loaded.
//
// {
//   "environment_result": "0x80070002",       (optional: what environment creation delivers)
//   "controller_result": "0x80004005",        (optional: the same for controllers)
//   "pages": [                                (the first whose "match" the URL contains)
//     { "match": "#note/",
//       "fill": "#FFF7C2",                    (the colour the view paints; else its background colour)
//       "fetch": ["/assets/app.js"],          (more resources, through the shell's handler)
//       "steps": [ ... ],                     (played once the page has loaded)
//       "on_press": [ ... ],                  (played at each primary-button press in the view)
//       "on_enter": [ ... ] }                 (played each time the pointer comes into the view)
//   ]
// }
//
// Steps:
//   {"call": {"channel": "quillpad", "id": 1, "body": {"command": "...", "args": {}}}}
//        posts what the page's bridge posts: the whole as a string message, the body as JSON text
//   {"post": "text"}  /  {"post_json": {...}}    a string / a JSON message as it is
//   (any posting step may carry "source": "https://..." to come from another page)
//   {"wait": {"kind": "reply", "id": 1}, "timeout_ms": 10000}
//        waits for a message from the shell that holds all these members
//   {"sleep_ms": 500}
//   {"navigate": "https://example.com/"}         the page starts a navigation
//   {"new_window": "https://example.com/"}       the page opens a window
//   {"process_failed": "render" | "browser"}
// Any step may carry "once": true to be played the first time only, in this process.
// In every text of a step, {{route}} stands for the page address's fragment
// (note/<id>) and {{id}} for its last part.
#include <optional>
#include <string>
#include <vector>

#include "fake.hpp"

namespace fake_webview2 {

struct PageScript {
    std::string match;
    std::optional<COLORREF> fill;
    std::vector<std::string> fetch;
    json steps = json::array();
    json on_press = json::array();
    json on_enter = json::array();
};

struct Script {
    HRESULT environment_result = S_OK;
    HRESULT controller_result = S_OK;
    std::vector<PageScript> pages;
};

// Reads the file again; an unreadable one is logged and plays nothing.
void load_script();
const Script& script();
// The page script for a URL, or nothing.
const PageScript* page_for(std::string_view url);
// "#RRGGBB" as a COLORREF.
std::optional<COLORREF> parse_colour(std::string_view text);

}  // namespace fake_webview2
