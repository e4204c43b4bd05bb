#include "script.hpp"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace fake_webview2 {
namespace {

Script current;

std::wstring script_path() {
    wchar_t path[MAX_PATH * 4] = {};
    const DWORD length = GetEnvironmentVariableW(L"QUILLPAD_FAKE_WEBVIEW2_SCRIPT", path, std::size(path));
    return length > 0 && length < std::size(path) ? std::wstring(path, length) : std::wstring();
}

HRESULT parse_hresult(const json& value) {
    if (value.is_number_integer()) return static_cast<HRESULT>(value.get<long long>());
    return static_cast<HRESULT>(std::stoul(value.get<std::string>(), nullptr, 0));
}

PageScript parse_page(const json& page) {
    PageScript out;
    out.match = page.value("match", "");
    if (page.contains("fill")) out.fill = parse_colour(page["fill"].get<std::string>());
    out.fetch = page.value("fetch", std::vector<std::string>{});
    out.steps = page.value("steps", json::array());
    out.on_press = page.value("on_press", json::array());
    out.on_enter = page.value("on_enter", json::array());
    return out;
}

Script parse_script(const json& whole) {
    Script out;
    if (whole.contains("environment_result")) out.environment_result = parse_hresult(whole["environment_result"]);
    if (whole.contains("controller_result")) out.controller_result = parse_hresult(whole["controller_result"]);
    for (const json& page : whole.value("pages", json::array())) out.pages.push_back(parse_page(page));
    return out;
}

}  // namespace

void load_script() {
    current = {};
    const std::wstring path = script_path();
    if (path.empty()) return;
    std::ifstream in{std::filesystem::path(path)};
    std::stringstream text;
    text << in.rdbuf();
    try {
        current = parse_script(json::parse(text.str()));
        record({{"script", "loaded"}, {"pages", current.pages.size()}});
    } catch (const std::exception& error) {
        record({{"script", "unreadable"}, {"path", utf8(path.c_str())}, {"error", error.what()}});
    }
}

const Script& script() { return current; }

const PageScript* page_for(std::string_view url) {
    for (const PageScript& page : current.pages)
        if (url.find(page.match) != std::string_view::npos) return &page;
    return nullptr;
}

std::optional<COLORREF> parse_colour(std::string_view text) {
    if (text.size() != 7 || text[0] != '#') return std::nullopt;
    const unsigned long rgb = std::stoul(std::string(text.substr(1)), nullptr, 16);
    return RGB((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
}

}  // namespace fake_webview2
