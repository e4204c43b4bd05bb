/*
 * Runs quillpad::run and returns its result as the exit status.
 */
namespace quillpad {
int run();
}

int main() { return quillpad::run(); }
