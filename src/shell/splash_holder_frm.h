#pragma once
#include <QPixmap>
#include <QWidget>

class QLabel;

namespace shell {

// Holds the banner's picture. It is never shown; the first reading of the picture loads it.
class SplashHolderFrm final : public QWidget {
    Q_OBJECT
public:
    SplashHolderFrm();

    QPixmap picture() const;

    QLabel* Splash;
};

// The loaded holder, loading it (hidden) on first use. It stays until the program ends.
SplashHolderFrm& splashHolderFrm();

}  // namespace shell
