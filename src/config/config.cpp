/*
 * Converts the configuration between JSON and AppConfig. On the way in, parse_config turns text
 * into JSON, parse_app_config reads the root through an ObjectReader, and each section goes to its
 * own read_ function together with its path. A missing member keeps the default of its struct,
 * while a wrong one stops the whole parse with a ConfigParseError that names it. The
 * single-section parsers use the same read_ functions. On the way out, the to_json overloads nest
 * in the same shape and serialize_config_file makes the text.
 */
#include "config/config.hpp"

#include <limits>

#include "text/strict_json.hpp"

namespace quillpad::config {
namespace {

using nlohmann::json;

// Reads the members of one JSON object; `path` prefixes error messages
// ("general.defaultFontSize") so the user sees which member is wrong.
class ObjectReader {
public:
    // Checking the shape here lets the later lookups take an object for granted. The root has an
    // empty path and reports just "expected an object"; a section reports "sync: expected an
    // object".
    ObjectReader(const json& object, std::string path) : object_(object), path_(std::move(path)) {
        if (!object_.is_object()) throw ConfigParseError(where_prefix() + "expected an object");
    }

    void read(const char* key, bool& out) const {
        // An absent key leaves out untouched, which is how defaults survive. Null is not absent:
        // it is found, fails the type test and throws.
        if (const json* v = find(key)) {
            if (!v->is_boolean()) fail(key, "expected a boolean");
            out = v->get<bool>();
        }
    }

    void read(const char* key, std::string& out) const {
        if (const json* v = find(key)) {
            if (!v->is_string()) fail(key, "expected a string");
            out = v->get<std::string>();
        }
    }

    void read(const char* key, double& out) const {
        if (const json* v = find(key)) {
            // Integers are accepted too, so 14 is read as 14.0.
            if (!v->is_number()) fail(key, "expected a number");
            out = v->get<double>();
        }
    }

    void read(const char* key, std::uint64_t& out) const {
        if (const json* v = find(key)) out = read_unsigned(key, *v, std::numeric_limits<std::uint64_t>::max());
    }

    void read(const char* key, std::uint32_t& out) const {
        if (const json* v = find(key)) {
            // The limit passed to read_unsigned makes the cast lossless: 4294967296 is refused
            // with "at most 4294967295" instead of becoming 0.
            out = static_cast<std::uint32_t>(
                read_unsigned(key, *v, std::numeric_limits<std::uint32_t>::max()));
        }
    }

    template <typename Section, typename Parse>
    void read_section(const char* key, Section& out, Parse parse) const {
        // A missing section keeps all its defaults. For one that is present, parse receives the
        // extended path, so an error inside names "sync.intervalSec", and out is assigned only
        // after parse has returned.
        if (const json* v = find(key)) out = parse(*v, member_path(key));
    }

private:
    const json* find(const char* key) const {
        const auto it = object_.find(key);
        return it == object_.end() ? nullptr : &*it;
    }

    // Parsed text holds non-negative integers as unsigned, but JSON built in code from a signed
    // integer stays signed even when positive, so both forms are taken. -1 and 3.0 match neither
    // branch and fail.
    std::uint64_t read_unsigned(const char* key, const json& v, std::uint64_t max) const {
        std::uint64_t value = 0;
        if (v.is_number_unsigned()) {
            value = v.get<std::uint64_t>();
        } else if (v.is_number_integer() && v.get<std::int64_t>() >= 0) {
            value = static_cast<std::uint64_t>(v.get<std::int64_t>());
        } else {
            fail(key, "expected a non-negative integer");
        }
        if (value > max) fail(key, "number out of range (at most " + std::to_string(max) + ")");
        return value;
    }

    [[noreturn]] void fail(const char* key, const std::string& what) const {
        throw ConfigParseError(member_path(key) + ": " + what);
    }

    // The empty root path adds no dot, giving "version" at the top and "general.hotkey" one level
    // down.
    std::string member_path(const char* key) const {
        return path_.empty() ? std::string(key) : path_ + "." + key;
    }

    std::string where_prefix() const { return path_.empty() ? std::string() : path_ + ": "; }

    // Only a reference is kept, so the JSON value must outlive the reader.
    const json& object_;
    std::string path_;
};

GeneralConfig read_general(const json& value, std::string path) {
    GeneralConfig g;
    // The reader looks up just the keys named below, so unknown members are ignored without an
    // error.
    const ObjectReader r(value, std::move(path));
    r.read("autoStart", g.auto_start);
    r.read("hotkey", g.hotkey);
    r.read("defaultColor", g.default_color);
    r.read("defaultFontSize", g.default_font_size);
    r.read("defaultOpacity", g.default_opacity);
    r.read("newNoteOnTop", g.new_note_on_top);
    r.read("deviceName", g.device_name);
    return g;
}

SyncConfig read_sync(const json& value, std::string path) {
    SyncConfig s;
    const ObjectReader r(value, std::move(path));
    r.read("enabled", s.enabled);
    r.read("dir", s.dir);
    r.read("intervalSec", s.interval_sec);
    return s;
}

TemplatesConfig read_templates(const json& value, std::string path) {
    TemplatesConfig t;
    const ObjectReader r(value, std::move(path));
    r.read("dir", t.dir);
    return t;
}

}  // namespace

AppConfig parse_app_config(const nlohmann::json& value) {
    AppConfig config;
    const ObjectReader r(value, "");
    r.read("version", config.version);
    r.read_section("general", config.general, read_general);
    r.read_section("sync", config.sync, read_sync);
    r.read_section("templates", config.templates, read_templates);
    return config;
}

AppConfig parse_config(std::string_view text) {
    try {
        return parse_app_config(text::parse_json_rejecting_duplicates(text));
    } catch (const text::JsonSyntaxError& e) {
        // Syntax errors are rethrown as ConfigParseError, so callers handle one type for both bad
        // syntax and bad members.
        throw ConfigParseError(e.what());
    }
}

// The fixed path makes a section parsed alone report errors as it would inside a whole file, such
// as "general.hotkey: expected a string".
GeneralConfig parse_general(const nlohmann::json& value) { return read_general(value, "general"); }
SyncConfig parse_sync(const nlohmann::json& value) { return read_sync(value, "sync"); }
TemplatesConfig parse_templates(const nlohmann::json& value) { return read_templates(value, "templates"); }

// Keys must match those in read_general: a renamed one would be written but read back as missing,
// and the default would return. ordered_json keeps the members in the order listed.
nlohmann::ordered_json to_json(const GeneralConfig& g) {
    return {{"autoStart", g.auto_start},
            {"hotkey", g.hotkey},
            {"defaultColor", g.default_color},
            {"defaultFontSize", g.default_font_size},
            {"defaultOpacity", g.default_opacity},
            {"newNoteOnTop", g.new_note_on_top},
            {"deviceName", g.device_name}};
}

nlohmann::ordered_json to_json(const SyncConfig& s) {
    return {{"enabled", s.enabled}, {"dir", s.dir}, {"intervalSec", s.interval_sec}};
}

nlohmann::ordered_json to_json(const TemplatesConfig& t) { return {{"dir", t.dir}}; }

nlohmann::ordered_json to_json(const AppConfig& c) {
    return {{"version", c.version},
            {"general", to_json(c.general)},
            {"sync", to_json(c.sync)},
            {"templates", to_json(c.templates)}};
}

std::string serialize_config_file(const AppConfig& config) {
    // Strings always come from valid UTF-8, so `replace` never fires; it only
    // keeps serialisation from throwing.
    return to_json(config).dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

}  // namespace quillpad::config
