#pragma once
#include <QString>
#include <QStringList>

namespace filechooser {

// The mounted volumes stand where drive letters would: each is shown by its root path.
struct Volumes {
    virtual ~Volumes() = default;
    // Root paths of the volumes that can be browsed, with the platform's separator.
    virtual QStringList roots() const = 0;
    // Root of the volume holding path; "" when the path does not exist.
    virtual QString rootOf(const QString& path) const = 0;
};

class SystemVolumes final : public Volumes {
public:
    QStringList roots() const override;
    QString rootOf(const QString& path) const override;
};

}  // namespace filechooser
