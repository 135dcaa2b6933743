#pragma once
#include <QWidget>
#include <functional>

class QFrame;
class QLabel;

namespace shell {

// The start-up banner: the first window of every run. It shows the program's name, version
// and copyright while the main window loads, and the main window unloads it.
class StartupFrm final : public QWidget {
    Q_OBJECT
public:
    StartupFrm();
    ~StartupFrm() override;

    // The start-up sequence. createMainWindow creates and shows the main window, whose load
    // ends by unloading this banner.
    void Form_Load(const std::function<void()>& createMainWindow);

    QFrame* Panel3D1;
    QLabel* StartupPicture;
    QLabel* StartUpTitle;
    QLabel* StartupVersion;
    QLabel* StartupCopyright;

protected:
    void paintEvent(QPaintEvent* event) override;
};

// The banner while it is loaded, otherwise null.
StartupFrm* startupFrm();
// Hides the banner at once and lets it go when control is back in the event loop (the
// banner's own load may still be on the stack).
void unloadStartupFrm();

// The program's start: loads the banner, which creates and shows the main window.
void startUp(const std::function<void()>& createMainWindow);

}  // namespace shell
