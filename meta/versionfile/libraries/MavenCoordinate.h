#pragma once

#include <QCoreApplication>
#include <QString>

#include <optional>

// A library name in the Maven form group:artifact:version[:classifier][@extension], with the
// file name and repository path derived from it. A plain value: parsing never fails, text
// that is no coordinate gives an invalid one that keeps the text for messages.
class MavenCoordinate {
    Q_DECLARE_TR_FUNCTIONS(MavenCoordinate)

public:
    MavenCoordinate() = default;

    static MavenCoordinate parse(const QString &text);

    bool isValid() const { return m_valid; }
    const QString &invalidText() const { return m_invalidText; }
    const QString &groupId() const { return m_groupId; }
    const QString &artifactId() const { return m_artifactId; }
    const QString &version() const { return m_version; }
    const QString &classifier() const { return m_classifier; }
    const std::optional<QString> &extension() const { return m_extension; }

    // Natives pick their classifier per platform on a copy of the library's coordinate.
    void setClassifier(const QString &classifier) { m_classifier = classifier; }

    // The text form; for an invalid coordinate the text that was parsed.
    QString toText() const;
    // artifact-version[-classifier].extension ("jar" when none); empty when invalid.
    QString fileName() const;
    // group/as/folders/artifact/version/ then the override or fileName(); the override
    // replaces the file name only. Empty when invalid.
    QString relativePath(const QString &fileNameOverride = {}) const;

    // Same group, artifact and classifier: version and extension do not matter.
    bool sameLibrary(const MavenCoordinate &other) const;

    // Why the parts cannot become folders and a file name under the libraries folder (a
    // separator, NUL, or "." or ".." as a whole folder name); empty when they can. Names come
    // from downloaded and user-supplied version files, so readers refuse such names before
    // any path is built from them.
    QString pathProblem() const;
    // Why text that becomes one file or folder name cannot be one; empty when it can.
    static QString namePartProblem(const QString &part);

private:
    QString m_invalidText;
    QString m_groupId;
    QString m_artifactId;
    QString m_version;
    QString m_classifier;
    std::optional<QString> m_extension;
    bool m_valid = false;
};
