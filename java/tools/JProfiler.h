#pragma once

#include "java/tools/BaseProfiler.h"

// JProfiler, attached through its "jpenable" tool in the folder "JProfilerPath"; the game goes
// on once that tool has started, listening on "JProfilerPort".
class JProfiler : public BaseProfiler {
    Q_OBJECT

public:
    using BaseProfiler::BaseProfiler;

public slots:
    void beginProfiling(qint64 processId) override;

protected slots:
    void profilerStarted() override;

private:
    int m_listeningPort = 0;
};
