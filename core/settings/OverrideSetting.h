#pragma once

#include "core/settings/Setting.h"

#include <memory>

// An instance's own value of a global setting, which counts only while the instance's gate
// setting is on; otherwise the global value shows through. It is stored under the same keys as
// the global setting.
class OverrideSetting : public Setting {
    Q_OBJECT

public:
    OverrideSetting(std::shared_ptr<Setting> other, std::shared_ptr<Setting> gate);

    QVariant currentValue() const override;
    QVariant defaultValue() const override;

private:
    bool isOverriding() const;

    std::shared_ptr<Setting> m_other;
    std::shared_ptr<Setting> m_gate;
};
