// The tool's process and file system on the desktop.
#pragma once

#include "registry.h"

class DesktopHost : public ToolHost {
public:
    bool fileExists(const QString& path) override;
    void wait(int milliseconds) override;
    void endProgram() override;

    bool endRequested() const { return endRequested_; }

private:
    bool endRequested_ = false;
};
