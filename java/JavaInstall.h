#pragma once

#include "java/JavaVersionInfo.h"
#include "meta/BaseVersion.h"

#include <QString>

#include <memory>

// One Java installation found on this machine: its version, the processor architecture it
// reported ("os.arch") and the path of its java executable.
class JavaInstall : public BaseVersion {
public:
    using Ptr = std::shared_ptr<JavaInstall>;

    JavaInstall() = default;
    JavaInstall(JavaVersionInfo version, QString arch, QString path, bool is64Bit);

    // Both are the version text.
    QString versionId() const override;
    QString displayName() const override;
    // The architecture.
    QString typeText() const override;
    // Against another installation the installation order below; else the base order by name.
    bool lessThan(const BaseVersion &other) const override;
    bool greaterThan(const BaseVersion &other) const override;

    // By architecture (natural order, ignoring case), then version, then path (likewise).
    bool operator<(const JavaInstall &other) const;
    bool operator==(const JavaInstall &other) const;
    bool operator>(const JavaInstall &other) const;

    JavaVersionInfo version;
    QString arch;
    QString path;
    bool is64Bit = false;
};
