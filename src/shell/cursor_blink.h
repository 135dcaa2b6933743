#pragma once
#include <QObject>
#include <QTimer>

namespace shell {

// Stops the text cursor's blinking once the user has left the keyboard and mouse alone for a
// while, and starts it again at the next input, as desktops do (GTK after 10 s). A blinking
// cursor repaints its box twice a second for as long as the program waits, which alone costs
// an idle program more than everything else it does.
class CursorBlinkTimeout final : public QObject {
public:
    static constexpr int kTimeoutMs = 10'000;

    explicit CursorBlinkTimeout(int timeoutMs = kTimeoutMs, QObject* parent = nullptr);
    ~CursorBlinkTimeout() override;

    bool blinking() const { return !m_stopped; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void stop();
    void restart();

    QTimer m_timer;
    int m_flashTime;  // the desktop's own, to go back to
    bool m_stopped = false;
};

}  // namespace shell
