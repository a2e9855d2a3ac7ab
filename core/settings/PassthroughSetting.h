#pragma once

#include "core/settings/Setting.h"

#include <memory>

// A setting that always writes through to another one and keeps a value of its own only while
// its gate is on. Without a gate it never keeps one.
class PassthroughSetting : public Setting {
    Q_OBJECT

public:
    PassthroughSetting(std::shared_ptr<Setting> other, std::shared_ptr<Setting> gate);

    QVariant currentValue() const override;
    QVariant defaultValue() const override;

    void set(const QVariant &value) override;
    void reset() override;

private:
    bool isOverriding() const;

    std::shared_ptr<Setting> m_other;
    std::shared_ptr<Setting> m_gate; // may be null
};
