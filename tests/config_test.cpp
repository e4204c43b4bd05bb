#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <system_error>

#include "config/config.hpp"
#include "config/config_file.hpp"
#include "config/device_name.hpp"
#include "logging/logging.hpp"
#include "test_env.hpp"

using namespace quillpad::config;
namespace fs = std::filesystem;

namespace {

std::string read_bytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

void write_bytes(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

std::string golden(const char* name) {
    return read_bytes(fs::path(QUILLPAD_GOLDEN_DIR) / name);
}

// Every file under `dir` with its bytes, to prove that loading writes nothing.
std::map<fs::path, std::string> snapshot(const fs::path& dir) {
    std::map<fs::path, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(dir)) {
        files[entry.path()] = entry.is_regular_file() ? read_bytes(entry.path()) : "<dir>";
    }
    return files;
}

class ConfigFileDir : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir_ = fs::path(::testing::TempDir()) / "quillpad_config" / info->test_suite_name() / info->name();
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    fs::path dir_;
};

AppConfig custom_config() {
    AppConfig c;
    c.version = 3;
    c.general = {true, "Ctrl+Shift+Q", "black", 4294967295u, 0.7, true, "  办公室 \"A\"\t"};
    c.sync = {true, "D:\\同步\\notes", 18446744073709551615u};
    c.templates = {"/srv/模板"};
    return c;
}

AppConfig with_hotkey(std::uint32_t version, const std::string& hotkey) {
    AppConfig c;
    c.version = version;
    c.general.hotkey = hotkey;
    return c;
}

}  // namespace

struct ValidDocument {
    const char* name;
    std::string text;
    AppConfig expected;
    friend void PrintTo(const ValidDocument& c, std::ostream* os) { *os << c.name; }
};

class ConfigParseValid : public ::testing::TestWithParam<ValidDocument> {};

TEST_P(ConfigParseValid, ReadsDocument) { EXPECT_EQ(parse_config(GetParam().text), GetParam().expected); }

AppConfig changed(const std::function<void(AppConfig&)>& change) {
    AppConfig c;
    change(c);
    return c;
}

const ValidDocument kValidDocuments[] = {
    {"EmptyObject", "{}", AppConfig{}},
    {"VersionZeroKeptByParser", R"({"version":0,"general":{"hotkey":"Alt+Q"}})", with_hotkey(0, "Alt+Q")},
    {"UnknownKeysAtEveryLevel", R"({"extra":[1,{"a":1,"b":null}],"general":{"more":{"x":1}},"sync":{"y":false}})",
     AppConfig{}},
    {"SameKeyInSiblingObjects", R"({"sync":{"dir":"a"},"templates":{"dir":"a"}})",
     changed([](AppConfig& c) { c.sync.dir = c.templates.dir = "a"; })},
    {"LargestIntegers", R"({"general":{"defaultFontSize":4294967295},"sync":{"intervalSec":18446744073709551615}})",
     changed([](AppConfig& c) {
         c.general.default_font_size = 4294967295u;
         c.sync.interval_sec = 18446744073709551615u;
     })},
    {"IntegerOpacity", R"({"general":{"defaultOpacity":1}})",
     changed([](AppConfig& c) { c.general.default_opacity = 1.0; })},
    {"StringsTakenAsTheyAre", R"({"general":{"hotkey":"  ctrl+alt+n ","defaultColor":"NoSuch"}})",
     changed([](AppConfig& c) {
         c.general.hotkey = "  ctrl+alt+n ";
         c.general.default_color = "NoSuch";
     })},
};

INSTANTIATE_TEST_SUITE_P(Cases, ConfigParseValid, ::testing::ValuesIn(kValidDocuments),
                         [](const auto& info) { return std::string(info.param.name); });

struct InvalidDocument {
    const char* name;
    std::string text;
    std::string message_part;  // the member the error must name
    friend void PrintTo(const InvalidDocument& c, std::ostream* os) { *os << c.name; }
};

class ConfigParseInvalid : public ::testing::TestWithParam<InvalidDocument> {};

TEST_P(ConfigParseInvalid, RefusesDocumentNamingTheMember) {
    try {
        parse_config(GetParam().text);
        FAIL() << "accepted " << GetParam().text;
    } catch (const ConfigParseError& e) {
        EXPECT_NE(std::string(e.what()).find(GetParam().message_part), std::string::npos) << e.what();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ConfigParseInvalid,
    ::testing::Values(
        InvalidDocument{"DuplicateTopLevelKey", R"({"version":1,"version":1})", "version"},
        InvalidDocument{"DuplicateNestedKey", R"({"general":{"hotkey":"a","hotkey":"a"}})", "hotkey"},
        InvalidDocument{"DuplicateUnknownKey", R"({"extra":{"k":1,"k":2}})", "k"},
        InvalidDocument{"StringFontSize", R"({"general":{"defaultFontSize":"14"}})", "general.defaultFontSize"},
        InvalidDocument{"NegativeFontSize", R"({"general":{"defaultFontSize":-1}})", "general.defaultFontSize"},
        InvalidDocument{"FractionalFontSize", R"({"general":{"defaultFontSize":1.5}})", "general.defaultFontSize"},
        InvalidDocument{"FloatFormOfInteger", R"({"general":{"defaultFontSize":14.0}})", "general.defaultFontSize"},
        InvalidDocument{"FontSizeAboveU32", R"({"general":{"defaultFontSize":4294967296}})", "general.defaultFontSize"},
        InvalidDocument{"VersionAboveU32", R"({"version":4294967296})", "version"},
        InvalidDocument{"IntervalAboveU64", R"({"sync":{"intervalSec":18446744073709551616}})", "sync.intervalSec"},
        InvalidDocument{"NullBoolean", R"({"sync":{"enabled":null}})", "sync.enabled"},
        InvalidDocument{"StringOpacity", R"({"general":{"defaultOpacity":"0.5"}})", "general.defaultOpacity"},
        InvalidDocument{"SectionNotObject", R"({"templates":[]})", "templates"},
        InvalidDocument{"TopLevelNotObject", "[]", "object"},
        InvalidDocument{"NotJson", "{\"version\":", "parse"},
        InvalidDocument{"TrailingText", "{} {}", "parse"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ConfigSectionParsers, ApplyTheSameRulesToCommandArguments) {
    EXPECT_EQ(parse_general(nlohmann::json::object()), GeneralConfig{});
    EXPECT_EQ(parse_sync(nlohmann::json{{"intervalSec", 7}, {"other", 1}}).interval_sec, 7u);
    EXPECT_THROW(parse_sync(nlohmann::json{{"intervalSec", -2}}), ConfigParseError);
    EXPECT_THROW(parse_templates(nlohmann::json{{"dir", 5}}), ConfigParseError);
    EXPECT_THROW(parse_general(nlohmann::json::array()), ConfigParseError);
}

struct GoldenCase {
    const char* file;
    AppConfig config;
    friend void PrintTo(const GoldenCase& c, std::ostream* os) { *os << c.file; }
};

class ConfigGolden : public ::testing::TestWithParam<GoldenCase> {};

TEST_P(ConfigGolden, SerialisesByteForByteAndReadsBack) {
    const std::string expected = golden(GetParam().file);
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(serialize_config_file(GetParam().config), expected);
    EXPECT_EQ(parse_config(expected), GetParam().config);
}

INSTANTIATE_TEST_SUITE_P(Files, ConfigGolden,
                         ::testing::Values(GoldenCase{"config_default.json", AppConfig{}},
                                           GoldenCase{"config_custom.json", custom_config()}));

TEST(ConfigCompactJson, KeepsFileOrder) {
    EXPECT_EQ(to_json(AppConfig{}).dump(),
              R"({"version":1,"general":{"autoStart":false,"hotkey":"Ctrl+Alt+N","defaultColor":"amber",)"
              R"("defaultFontSize":14,"defaultOpacity":0.98,"newNoteOnTop":false,"deviceName":""},)"
              R"("sync":{"enabled":false,"dir":"","intervalSec":2},"templates":{"dir":""}})");
}

struct LoadCase {
    const char* name;
    std::optional<std::string> config_file;  // nothing: no file
    AppConfig expected;
    friend void PrintTo(const LoadCase& c, std::ostream* os) { *os << c.name; }
};

class ConfigLoad : public ConfigFileDir, public ::testing::WithParamInterface<LoadCase> {};

// Every case has a valid backup beside it, so "defaults" proves that the
// backup was not consulted and "custom" proves that it was. A config.json
// that is there but blank or unreadable is what a crash mid-save leaves, so
// the backup stands in for it.
TEST_P(ConfigLoad, ChoosesConfigurationWithoutWriting) {
    write_bytes(dir_ / "config.json.bak", golden("config_custom.json"));
    if (GetParam().config_file) write_bytes(dir_ / "config.json", *GetParam().config_file);
    const auto before = snapshot(dir_);

    EXPECT_EQ(load_config(dir_), GetParam().expected);
    EXPECT_EQ(snapshot(dir_), before);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ConfigLoad,
    ::testing::Values(
        LoadCase{"Missing", std::nullopt, AppConfig{}},
        LoadCase{"EmptyUsesBackup", "", custom_config()},
        LoadCase{"UnicodeBlanksUseBackup", " \r\n\t\u3000\u00a0", custom_config()},
        LoadCase{"NotUtf8UsesBackup", "{\"general\":{\"hotkey\":\"\xff\"}}", custom_config()},
        LoadCase{"OverlongUtf8UsesBackup", "{\"general\":{\"hotkey\":\"\xc0\xaf\"}}", custom_config()},
        LoadCase{"EncodedSurrogateUsesBackup", "{\"general\":{\"hotkey\":\"\xed\xa0\x80\"}}", custom_config()},
        LoadCase{"EmptyObject", "{}", AppConfig{}},
        LoadCase{"VersionZeroBecomesOne", R"({"version":0,"general":{"hotkey":"Alt+Q"}})", with_hotkey(1, "Alt+Q")},
        LoadCase{"CorruptUsesBackup", "{\"version\":", custom_config()},
        LoadCase{"DuplicateKeyUsesBackup", R"({"version":1,"version":1})", custom_config()}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ConfigFileDir, LoadFallsBackToDefaultsAndWarnsWhenBackupIsCorruptToo) {
    const fs::path data = dir_ / "data";
    fs::create_directories(data);
    write_bytes(data / "config.json", "{");
    write_bytes(data / "config.json.bak", R"({"version":0,"general":{"defaultFontSize":-1}})");
    {
        auto guard = quillpad::logging::init_logging(dir_);
        EXPECT_EQ(load_config(data), AppConfig{});
    }
    std::string log;
    for (const auto& entry : fs::directory_iterator(dir_ / "logs")) log += read_bytes(entry.path());
    const std::regex warn_line(R"(\S+Z WARN quillpad_lib::config: config\.json 解析失败，使用默认配置\n)");
    EXPECT_TRUE(std::regex_search(log, warn_line)) << log;
}

TEST_F(ConfigFileDir, LoadTreatsAFolderNamedConfigJsonAsMissing) {
    fs::create_directories(dir_ / "config.json");
    EXPECT_EQ(load_config(dir_), AppConfig{});
}

TEST_F(ConfigFileDir, SaveCreatesFolderAndWritesFileWithoutBackup) {
    const fs::path nested = dir_ / "a" / "b";
    save_config(nested, custom_config());
    EXPECT_EQ(read_bytes(nested / "config.json"), golden("config_custom.json"));
    EXPECT_FALSE(fs::exists(nested / "config.json.bak"));
}

TEST_F(ConfigFileDir, SaveAfterLoadDropsUnknownKeysAndBacksUpOldBytes) {
    const std::string old_text = "{\"extra\": 1, \"general\": {\"more\": [true]}}\n";
    write_bytes(dir_ / "config.json", old_text);
    write_bytes(dir_ / "config.json.bak", "older backup");

    save_config(dir_, load_config(dir_));

    EXPECT_EQ(read_bytes(dir_ / "config.json"), golden("config_default.json"));
    EXPECT_EQ(read_bytes(dir_ / "config.json.bak"), old_text);
}

TEST_F(ConfigFileDir, SaveInterruptedBeforeTheRenameLeavesTheOldFileIntact) {
    write_bytes(dir_ / "config.json", golden("config_custom.json"));
    std::vector<fs::perms> temp_modes;
    const auto failing_rename = [&](const fs::path& from, const fs::path&) {
        // Where a crash would strike: the new text is on disk, not yet in place.
        temp_modes.push_back(fs::status(from).permissions());
        throw std::system_error(EIO, std::generic_category(), "rename");
    };

    EXPECT_THROW(save_config(dir_, AppConfig{}, failing_rename), std::system_error);

    EXPECT_EQ(snapshot(dir_), (std::map<fs::path, std::string>{
                                  {dir_ / "config.json", golden("config_custom.json")}}));
#ifndef _WIN32
    // Windows has no mode bits: its owner-only access lists are checked in
    // tests/windows/os_layer_test.cpp.
    EXPECT_EQ(temp_modes, std::vector<fs::perms>(2, fs::perms::owner_read | fs::perms::owner_write));
#endif
    EXPECT_EQ(load_config(dir_), custom_config());
}

TEST_F(ConfigFileDir, SaveOverABlankFileKeepsTheBackup) {
    write_bytes(dir_ / "config.json", " \n");
    write_bytes(dir_ / "config.json.bak", golden("config_custom.json"));

    save_config(dir_, AppConfig{});

    EXPECT_EQ(read_bytes(dir_ / "config.json"), golden("config_default.json"));
    EXPECT_EQ(read_bytes(dir_ / "config.json.bak"), golden("config_custom.json"));
}

TEST_F(ConfigFileDir, SaveFailureCarriesTheSystemError) {
    fs::create_directories(dir_ / "config.json");  // a folder where the file belongs
    write_bytes(dir_ / "blocker", "");             // a file where a folder belongs

    const auto error_of = [](const fs::path& dir) -> std::error_code {
        try {
            save_config(dir, AppConfig{});
        } catch (const std::system_error& e) {
            return e.code();
        }
        return {};
    };
#ifdef _WIN32
    constexpr int kAccessDenied = 5;  // what Windows says when a folder stands where the file goes
    EXPECT_EQ(error_of(dir_), std::error_code(kAccessDenied, std::system_category()));
#else
    EXPECT_EQ(error_of(dir_), std::error_code(EISDIR, std::generic_category()));
#endif
    EXPECT_NE(error_of(dir_ / "blocker" / "sub").value(), 0);
}

struct DeviceNameCase {
    const char* name;
    std::string configured;
    std::optional<std::string> computer_name;
    std::optional<std::string> host_name;
    std::string expected;
    friend void PrintTo(const DeviceNameCase& c, std::ostream* os) { *os << c.name; }
};

class DeviceName : public ::testing::TestWithParam<DeviceNameCase> {};

TEST_P(DeviceName, ChoosesName) {
    const auto& c = GetParam();
    EXPECT_EQ(choose_device_name(c.configured, c.computer_name, c.host_name), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DeviceName,
    ::testing::Values(DeviceNameCase{"TrimmedConfigured", "  Office\t", "PC1", "host", "Office"},
                      DeviceNameCase{"UnicodeBlanksTrimmed", "\u3000办公室\u00a0", "PC1", "host", "办公室"},
                      DeviceNameCase{"InnerBlanksKept", " My PC ", "PC1", "host", "My PC"},
                      DeviceNameCase{"BlankUsesComputerName", " \u3000 ", " PC1 ", "host", " PC1 "},
                      DeviceNameCase{"InvalidComputerNameUsesHost", "", "\xff", "host", "host"},
                      DeviceNameCase{"NoComputerNameUsesHost", "", std::nullopt, "host", "host"},
                      DeviceNameCase{"NothingGivesUnknown", "", std::nullopt, std::nullopt, "unknown"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DeviceNameEnvironment, ReadsComputerName) {
    quillpad::testing::set_env("COMPUTERNAME", "TEST-PC");
    EXPECT_EQ(device_name(" "), "TEST-PC");
    quillpad::testing::unset_env("COMPUTERNAME");
    EXPECT_NE(device_name(" "), "TEST-PC");
}
