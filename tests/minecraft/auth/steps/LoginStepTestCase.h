#pragma once

#include "tests/minecraft/auth/LoginTestEnvironment.h"

#include <QObject>

#include <memory>

// What every login step test derives from: each test function runs against fake services of its
// own, as the server keeps every request and script it was given. A test that needs more set up
// declares its own init() and calls this one first.
class LoginStepTestCase : public QObject {
    Q_OBJECT

protected slots:
    void init();
    void cleanup();

protected:
    std::unique_ptr<LoginTestEnvironment> m_env;
};
