/*
 * Stores paths as a tree with one node per path segment, reached from m_root, which stands for the
 * empty path. The operations split their path with segments() and walk down from there; only
 * insert() makes nodes. remove() clears away nodes that carry nothing any more, so that an
 * uncovered node keeps meaning that something below it is covered.
 */
#include "ui/dialogs/export/PathPrefixTree.h"

#include <QList>

// Empty parts are skipped, so "a//b/" and "a/b" are the same path.
QStringList PathPrefixTree::segments(const QString &path)
{
    return path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
}

// The returned node belongs to the tree and is gone once the path is removed or a path above it is
// inserted.
PathPrefixTree::Node *PathPrefixTree::insert(const QString &path)
{
    Node *current = &m_root;
    for (const QString &segment : segments(path)) {
        auto &child = current->children[segment];
        if (!child)
            child = std::make_unique<Node>();
        current = child.get();
    }
    current->children.clear();
    current->covered = true;
    return current;
}

bool PathPrefixTree::remove(const QString &path)
{
    const QStringList parts = segments(path);
    QList<Node *> chain{&m_root};
    for (const QString &segment : parts) {
        const auto found = chain.last()->children.find(segment);
        if (found == chain.last()->children.end())
            return false;
        chain.append(found->second.get());
    }
    Node *target = chain.last();
    if (target->covered)
        target->covered = false;
    else
        target->children.clear();
    // chain[i] is the node reached by parts[i - 1]. With only "a/b/c" covered, removing it erases
    // c, b and a; with "a/d" covered too, the loop stops at a.
    for (qsizetype i = parts.size(); i > 0; --i) {
        const Node *node = chain.at(i);
        if (node->covered || !node->children.empty())
            break;
        chain.at(i - 1)->children.erase(parts.at(i - 1));
    }
    return true;
}

// Walks from the top, so the first cover met is the shortest.
QString PathPrefixTree::coveringPrefix(const QString &path) const
{
    const Node *current = &m_root;
    QStringList walked;
    for (const QString &segment : segments(path)) {
        const auto found = current->children.find(segment);
        if (found == current->children.end())
            return {};
        current = found->second.get();
        walked.append(segment);
        if (current->covered)
            return walked.join(QLatin1Char('/'));
    }
    return {};
}

const PathPrefixTree::Node *PathPrefixTree::node(const QString &path) const
{
    const Node *current = &m_root;
    for (const QString &segment : segments(path)) {
        const auto found = current->children.find(segment);
        if (found == current->children.end())
            return nullptr;
        current = found->second.get();
    }
    return current;
}

QStringList PathPrefixTree::paths() const
{
    QStringList out;
    collect(m_root, QString(), out);
    return out;
}

void PathPrefixTree::collect(const Node &node, const QString &prefix, QStringList &out)
{
    for (const auto &[segment, child] : node.children) {
        const QString path = prefix + segment;
        collect(*child, path + QLatin1Char('/'), out);
        if (child->covered)
            out.append(path);
    }
}
