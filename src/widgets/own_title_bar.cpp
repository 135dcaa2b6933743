#include "widgets/own_title_bar.h"

#include <QApplication>
#include <QLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QToolButton>
#include <QWidget>
#include <QWindow>

#include "platform/window_frame.h"

namespace widgets {

namespace {

constexpr int kBarHeight = 26;

// The title, centred, on the colour of a title bar; dragging it moves the window.
class TitleBar final : public QWidget {
public:
    TitleBar(QWidget& window, bool closeBox) : QWidget(&window), m_window(window) {
        setObjectName(QStringLiteral("ownTitleBar"));
        QFont bold = QApplication::font();
        bold.setBold(true);
        setFont(bold);
        setPalette(QApplication::palette());
        setAttribute(Qt::WA_OpaquePaintEvent);
        if (closeBox) {
            m_close = new QToolButton(this);
            m_close->setAutoRaise(true);
            m_close->setFocusPolicy(Qt::NoFocus);
            m_close->setIcon(style()->standardIcon(QStyle::SP_TitleBarCloseButton, nullptr, this));
            m_close->setAccessibleName(QStringLiteral("Close"));
            connect(m_close, &QToolButton::clicked, this, [this] { m_window.close(); });
        }
        window.installEventFilter(this);
    }

protected:
    void resizeEvent(QResizeEvent*) override {
        if (m_close) m_close->setGeometry(width() - kBarHeight, 1, kBarHeight - 2, kBarHeight - 2);
    }

    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        const QPalette& pal = palette();
        p.fillRect(rect(), pal.color(m_window.isActiveWindow() ? QPalette::Active : QPalette::Inactive,
                                     QPalette::Button));
        p.setPen(pal.color(QPalette::Mid));
        p.drawLine(0, height() - 1, width() - 1, height() - 1);
        p.setPen(pal.color(m_window.isActiveWindow() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
        const int side = m_close ? kBarHeight : 0;
        p.drawText(rect().adjusted(side + 4, 0, -side - 4, -1), Qt::AlignCenter,
                   fontMetrics().elidedText(m_window.windowTitle(), Qt::ElideRight, width() - 2 * side - 8));
    }

    void mousePressEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton && m_window.windowHandle()) m_window.windowHandle()->startSystemMove();
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == &m_window &&
            (event->type() == QEvent::WindowTitleChange || event->type() == QEvent::ActivationChange))
            update();
        // A window sized by its layout gets its width only when shown.
        if (watched == &m_window && event->type() == QEvent::Resize) setGeometry(0, 0, m_window.width(), kBarHeight);
        return QWidget::eventFilter(watched, event);
    }

private:
    QWidget& m_window;
    QToolButton* m_close = nullptr;
};

// A thin line round the whole window, where a frame's border would be; it lets every click through.
class Outline final : public QWidget {
public:
    explicit Outline(QWidget& window) : QWidget(&window), m_window(window) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setFocusPolicy(Qt::NoFocus);
        window.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == &m_window && event->type() == QEvent::Resize) {
            setGeometry(m_window.rect());
            raise();
        }
        return QWidget::eventFilter(watched, event);
    }

    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setPen(QApplication::palette().color(QPalette::Shadow));
        p.drawRect(rect().adjusted(0, 0, -1, -1));
    }

private:
    QWidget& m_window;
};

}  // namespace

int ownTitleBarHeight() { return kBarHeight; }

void offerNeitherMinimiseNorMaximise(QWidget& window, bool closeBox) {
    platform::keepNormalState(window);
    platform::tellCompositorModal(window);
    const QWidget* owner = window.parentWidget();
    if (owner != nullptr && platform::toolkitDrawsFrame(*owner)) giveOwnTitleBar(window, closeBox);
}

void giveOwnTitleBar(QWidget& window, bool closeBox) {
    // Only the window's type is kept: with a button hint beside it, Qt drops the frameless hint.
    window.setWindowFlags((window.windowFlags() & Qt::WindowType_Mask) | Qt::FramelessWindowHint);
    if (QLayout* layout = window.layout()) {
        // A window laid out by its layout (a message box) makes room for the bar in its margins.
        QMargins margins = layout->contentsMargins();
        margins.setTop(margins.top() + kBarHeight);
        layout->setContentsMargins(margins);
        new TitleBar(window, closeBox);
        new Outline(window);
        return;
    }

    // The focus order of the contents, kept across the move below.
    QList<QWidget*> order;
    for (QWidget* w = window.nextInFocusChain(); w != &window && w != nullptr; w = w->nextInFocusChain())
        if (w->parentWidget() != nullptr && !w->isWindow()) order << w;

    const QSize size = window.size();
    const bool fixed = window.minimumSize() == window.maximumSize();
    auto* contents = new QWidget(&window);
    contents->setObjectName(QStringLiteral("ownTitleBarContents"));
    for (QWidget* child : window.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (child == contents || child->isWindow()) continue;
        const QRect at = child->geometry();
        const bool hidden = child->isHidden();
        child->setParent(contents);
        child->setGeometry(at);
        if (!hidden) child->show();
    }
    for (qsizetype i = 1; i < order.size(); ++i) QWidget::setTabOrder(order[i - 1], order[i]);

    contents->setGeometry(0, kBarHeight, size.width(), size.height());
    auto* bar = new TitleBar(window, closeBox);
    auto* outline = new Outline(window);
    if (fixed) window.setFixedSize(size.width(), size.height() + kBarHeight);
    else window.resize(size.width(), size.height() + kBarHeight);
    bar->setGeometry(0, 0, window.width(), kBarHeight);
    outline->setGeometry(window.rect());
    outline->raise();
}

}  // namespace widgets
