#pragma once

#include "java/tools/BaseProfiler.h"

// VisualVM ("JVisualVMPath"), opened on the game's process; the game goes on once it started.
class JVisualVM : public BaseProfiler {
    Q_OBJECT

public:
    using BaseProfiler::BaseProfiler;

public slots:
    void beginProfiling(qint64 processId) override;

protected slots:
    void profilerStarted() override;
};
