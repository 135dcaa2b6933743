#pragma once
// A help viewer that records what it was asked to do.
#include <QString>
#include <QWidget>
#include <vector>

#include "shell/help/help_viewer.h"

namespace fakes {

struct HelpCall {
    QWidget* owner;
    QString file;
    int command;
    unsigned long data;
};

class FakeHelpViewer final : public shell::HelpViewer {
public:
    std::vector<HelpCall> calls;
    void help(QWidget* owner, const QString& file, int command, unsigned long data) override {
        calls.push_back({owner, file, command, data});
    }
};

}  // namespace fakes
