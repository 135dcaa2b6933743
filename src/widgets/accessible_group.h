#pragma once
#include <QFrame>
#include <QObject>
#include <QString>
#include <vector>

class QAbstractButton;

namespace widgets {

// A panel that a screen reader reads as a group named by its caption, so that entering one of
// its controls says which group it is in. Drawn as any frame.
class GroupPanel final : public QFrame {
    Q_OBJECT
public:
    explicit GroupPanel(QWidget* parent = nullptr);
};

// Tab enters a group of option buttons at its selected option, as on every desktop, and the
// next Tab leaves the group; the arrow keys move within it. Without this Qt stops at each
// option in turn, so a screen reader first says an option that is not selected. Lives as long as
// the first option.
class OptionGroupTabbing final : public QObject {
    Q_OBJECT
public:
    explicit OptionGroupTabbing(std::vector<QAbstractButton*> options);
    ~OptionGroupTabbing() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    static std::vector<OptionGroupTabbing*>& groups();
    static QWidget* entryOf(QWidget* w);
    bool isOption(const QWidget* w) const;
    QAbstractButton* checkedOption() const;

    std::vector<QAbstractButton*> m_options;
};

}  // namespace widgets
