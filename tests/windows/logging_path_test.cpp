// Log files open in a data folder whose path holds Chinese characters and
// spaces (a Windows user name such as 小明 puts them into RoamingAppData).
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "logging/logging.hpp"
#include "temp_folder.hpp"

namespace quillpad::logging {
namespace {

TEST(LoggingPaths, LogFileOpensUnderAChineseFolder) {
    quillpad::testing::TempFolder dir;
    {
        auto guard = init_logging(dir.path());
        logger("app")->info("启动 {}", 1);
    }
    std::size_t files = 0;
    std::string text;
    for (const auto& entry : std::filesystem::directory_iterator(dir / L"logs")) {
        ++files;
        std::ifstream in(entry.path(), std::ios::binary);
        text.assign(std::istreambuf_iterator<char>(in), {});
    }
    EXPECT_EQ(files, 1u);
    EXPECT_NE(text.find("INFO quillpad_lib::app: 启动 1"), std::string::npos) << text;
}

}  // namespace
}  // namespace quillpad::logging
