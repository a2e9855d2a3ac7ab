#pragma once

#include "java/tools/BaseProfiler.h"

// Starts nothing: it tells the user the game's process id, so any tool can be attached by hand.
class GenericProfiler : public BaseProfiler {
    Q_OBJECT

public:
    using BaseProfiler::BaseProfiler;

public slots:
    void beginProfiling(qint64 processId) override;
};
