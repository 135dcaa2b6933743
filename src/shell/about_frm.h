#pragma once
#include <QDialog>

class QFrame;
class QLabel;
class QPushButton;
class QTimer;

namespace shell {

// The About window: the program's title, version, description and copyright, with a face
// that smiles and straightens in turn. OK is its only way out.
class AboutFrm final : public QDialog {
    Q_OBJECT
public:
    // mainWindowRef: the window to centre on; null centres on the screen.
    explicit AboutFrm(QWidget* mainWindowRef);

    void Form_Load();
    void Form_Activate();
    void Timer1_Timer();
    void OK_Click();

    QTimer* Timer1;
    QFrame* SSPanel1;
    QLabel* Title;
    QLabel* VersionLbl;
    QLabel* Compatibility;
    QLabel* IconImage;
    QLabel* Description;
    QFrame* Line1;
    QLabel* CopyRight;
    QLabel* Warning;
    QPushButton* OK;
    QLabel* Image1;
    QLabel* Image2;

public slots:
    // Escape and the window system's close requests do not close About.
    void reject() override {}

protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void centre();

    QWidget* m_mainWindowRef;
    bool m_activated = false;
    bool m_closing = false;
};

}  // namespace shell
