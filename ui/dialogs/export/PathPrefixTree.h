#pragma once

#include <QString>
#include <QStringList>

#include <map>
#include <memory>

// A set of "/"-separated relative paths where a path covers everything below it. A node may
// exist uncovered, only carrying covered nodes below it (a folder with some content excluded).
// Paths compare case-sensitively.
class PathPrefixTree {
public:
    struct Node {
        std::map<QString, std::unique_ptr<Node>> children;
        bool covered = false;
        // Drops the children; covered stays.
        void clear() { children.clear(); }
    };

    // Covers the path and drops what was below it; the path's node.
    Node *insert(const QString &path);
    // False when the path has no node. A covered node is uncovered (keeping its children), an
    // uncovered one loses its children; then empty nodes above it go.
    bool remove(const QString &path);
    // The shortest covered prefix of the path (possibly itself); a null string when none.
    QString coveringPrefix(const QString &path) const;
    bool isCovered(const QString &path) const { return !coveringPrefix(path).isNull(); }
    bool contains(const QString &path) const { return node(path) != nullptr; }
    const Node *node(const QString &path) const;
    Node &root() { return m_root; }
    void clear() { m_root.clear(); }
    // Every covered path, depth first in segment order, a node's descendants before itself.
    QStringList paths() const;

private:
    static QStringList segments(const QString &path);
    static void collect(const Node &node, const QString &prefix, QStringList &out);

    Node m_root;
};
