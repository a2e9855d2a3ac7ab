/*
 * Gives each test function a newly built login environment and destroys it afterwards.
 */
#include "tests/minecraft/auth/steps/LoginStepTestCase.h"

#include <QTest>

void LoginStepTestCase::init()
{
    m_env = std::make_unique<LoginTestEnvironment>();
    QVERIFY(m_env->isValid());
}

void LoginStepTestCase::cleanup()
{
    m_env.reset();
}
