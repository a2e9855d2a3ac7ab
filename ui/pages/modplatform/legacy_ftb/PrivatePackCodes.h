#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

namespace LegacyFTB {

// The codes of the private packs the user added, one a line in a text file. Changes reach the
// file when the object is destroyed, and only then. A file that exists but could not be read is
// never overwritten: the codes in it would be lost.
class PrivatePackCodes {
public:
    explicit PrivatePackCodes(const QString &path);
    ~PrivatePackCodes();
    PrivatePackCodes(const PrivatePackCodes &) = delete;
    PrivatePackCodes &operator=(const PrivatePackCodes &) = delete;

    void load();
    void save();
    void add(const QString &code);
    void remove(const QString &code);
    QStringList list() const { return m_codes.values(); }
    bool isDirty() const { return m_dirty; }

private:
    QSet<QString> m_codes;
    QString m_path;
    bool m_dirty = false;
    bool m_loaded = false;
    // The file exists but could not be read.
    bool m_unreadable = false;
};

} // namespace LegacyFTB
