// Entry of quillpad-testhooks: the program with the end-to-end probe hook.
// Built only with QUILLPAD_TEST_HOOKS; the `quillpad` executable never has it.
#include "platform/gtk/test_hooks/test_probe.hpp"
#include "platform/gtk/window_factory.hpp"

namespace quillpad {
int run();
}

int main() {
    quillpad::platform::gtk::set_new_window_hook(quillpad::platform::gtk::watch_for_test_probe);
    return quillpad::run();
}
