#pragma once

#include <QSaveFile>

// An atomic file write: the data goes to a temporary file beside the target, which replaces the
// target only on commit(). While it lives it holds its path prefix in the application's registry
// of paths being saved, so folder scanners skip the temporary file.
class TSaveFile : public QSaveFile {
public:
    explicit TSaveFile(const QString &path);
    ~TSaveFile() override;

    TSaveFile(const TSaveFile &) = delete;
    TSaveFile &operator=(const TSaveFile &) = delete;

    // Writes out what is still buffered and replaces the target. Qt's own commit ignores a
    // failure of that last flush (a full disk then leaves a truncated target); here it fails
    // the commit and the target keeps its old content.
    bool commit();

    // The target's absolute path followed by "."; the temporary file's name begins with it.
    const QString &savePathPrefix() const { return m_savePathPrefix; }

private:
    QString m_savePathPrefix;
    bool m_registered = false;
};
