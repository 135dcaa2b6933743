#pragma once
class QApplication;

namespace shell {

// Starts the program: the first window, then the event loop until the program ends.
int run(QApplication& app);

}  // namespace shell
