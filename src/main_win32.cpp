#include <windows.h>

namespace quillpad {
int run();
}

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) { return quillpad::run(); }
