// Worker loops survive a failing pass.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "logging/logging.hpp"
#include "test_app.hpp"
#include "windows/rect_sweeper.hpp"

using namespace quillpad;
namespace fs = std::filesystem;

TEST(SweepLoop, AThrowingStepIsLoggedAndTheLoopGoesOn) {
    const fs::path dir = quillpad::testing::make_temp_dir("sweep");
    int steps = 0;
    {
        auto guard = logging::init_logging(dir);
        windows::run_sweep_loop(std::chrono::milliseconds(0), [&] {
            if (++steps == 1) throw std::runtime_error("store failed");
            return steps < 3;
        });
    }
    EXPECT_EQ(steps, 3);
    std::string log;
    for (const auto& entry : fs::directory_iterator(dir / "logs")) {
        std::ifstream in(entry.path());
        log += std::string(std::istreambuf_iterator<char>(in), {});
    }
    EXPECT_NE(log.find("WARN quillpad_lib::windows: 矩形保存 抛出异常: store failed"), std::string::npos)
        << log;
    fs::remove_all(dir);
}
