#pragma once
// Skips a test on a system where what it checks does not exist, with the
// reason in the output. Every use is listed in the README ("Windows").
#include <gtest/gtest.h>

#ifdef _WIN32
#define QUILLPAD_SKIP_ON_WINDOWS(reason) GTEST_SKIP() << "not on Windows: " << (reason)
#else
#define QUILLPAD_SKIP_ON_WINDOWS(reason) static_cast<void>(0)
#endif
