/*
 * Splits a library name into its parts and builds the file name and repository path from them.
 * parse() either fills in the parts or keeps only the raw text, and m_valid tells the other
 * methods which of the two they hold. Parsing checks the form alone: a part such as ".." or one
 * with a slash still gives a valid coordinate. pathProblem() is the separate check to make before
 * relativePath() is used.
 */
#include "meta/versionfile/libraries/MavenCoordinate.h"

namespace {

// Both slashes count on every platform, so a name gets the same verdict everywhere.
bool holdsSeparatorOrNul(const QString &text)
{
    return text.contains(QLatin1Char('/')) || text.contains(QLatin1Char('\\')) || text.contains(QChar(u'\0'));
}

} // namespace

MavenCoordinate MavenCoordinate::parse(const QString &text)
{
    // The form is group:artifact:version[:classifier][@extension] with no part empty and no
    // ":" or "@" inside a part. Read by hand rather than by pattern: version files name
    // thousands of libraries, and this allocates only the parts.
    MavenCoordinate coordinate;
    // The views below point into text and are copied to strings only once a part is accepted.
    const QStringView whole(text);
    // The first "@" splits the text; a second one lands in the extension and is refused there.
    const qsizetype at = whole.indexOf(QLatin1Char('@'));
    const QStringView body = at < 0 ? whole : whole.first(at);
    QStringView parts[4];
    qsizetype count = 0;
    bool valid = true;
    // The "<=" gives a trailing colon its empty last part: in "a:b:" the third round starts at 4,
    // the size, finds end equal to start and makes the text invalid. Empty text fails the same way
    // in the first round.
    for (qsizetype start = 0; valid && start <= body.size();) {
        qsizetype end = body.indexOf(QLatin1Char(':'), start);
        if (end < 0)
            end = body.size();
        // The count test refuses a fifth part before it could be written past the end of the
        // array.
        valid = end > start && count < 4;
        if (valid)
            parts[count++] = body.sliced(start, end - start);
        start = end + 1;
    }
    if (at >= 0) {
        const QStringView extension = whole.sliced(at + 1);
        valid = valid && !extension.isEmpty() && !extension.contains(QLatin1Char('@')) &&
                !extension.contains(QLatin1Char(':'));
        if (valid)
            coordinate.m_extension = extension.toString();
    }
    coordinate.m_valid = valid && count >= 3;
    if (!coordinate.m_valid) {
        // The extension may already be set when the count fails: "a:b@zip" stores "zip" but has
        // only two parts.
        coordinate.m_extension.reset();
        coordinate.m_invalidText = text;
        return coordinate;
    }
    coordinate.m_groupId = parts[0].toString();
    coordinate.m_artifactId = parts[1].toString();
    coordinate.m_version = parts[2].toString();
    // Without a fourth part the classifier stays null rather than empty, a difference that
    // MojangLibraryDownloadInfo::downloadFor() acts on.
    if (count == 4)
        coordinate.m_classifier = parts[3].toString();
    return coordinate;
}

QString MavenCoordinate::toText() const
{
    if (!m_valid)
        return m_invalidText;
    QString text = m_groupId + QLatin1Char(':') + m_artifactId + QLatin1Char(':') + m_version;
    if (!m_classifier.isEmpty())
        text += QLatin1Char(':') + m_classifier;
    if (m_extension)
        text += QLatin1Char('@') + *m_extension;
    return text;
}

QString MavenCoordinate::fileName() const
{
    if (!m_valid)
        return {};
    const QString extension = m_extension.value_or(QStringLiteral("jar"));
    QString name;
    // The 3 covers two hyphens and the dot.
    name.reserve(m_artifactId.size() + m_version.size() + m_classifier.size() + extension.size() + 3);
    name += m_artifactId;
    name += QLatin1Char('-');
    name += m_version;
    if (!m_classifier.isEmpty()) {
        name += QLatin1Char('-');
        name += m_classifier;
    }
    name += QLatin1Char('.');
    name += extension;
    return name;
}

QString MavenCoordinate::relativePath(const QString &fileNameOverride) const
{
    if (!m_valid)
        return {};
    const QString name = fileNameOverride.isEmpty() ? fileName() : fileNameOverride;
    QString path;
    path.reserve(m_groupId.size() + m_artifactId.size() + m_version.size() + name.size() + 3);
    path += m_groupId;
    // Must run while the path holds the group alone, or the dots of the version would become
    // folders too. "org.lwjgl:lwjgl:3.3.1" gives "org/lwjgl/lwjgl/3.3.1/lwjgl-3.3.1.jar".
    path.replace(QLatin1Char('.'), QLatin1Char('/'));
    path += QLatin1Char('/');
    path += m_artifactId;
    path += QLatin1Char('/');
    path += m_version;
    path += QLatin1Char('/');
    path += name;
    return path;
}

bool MavenCoordinate::sameLibrary(const MavenCoordinate &other) const
{
    return m_artifactId == other.m_artifactId && m_groupId == other.m_groupId &&
           m_classifier == other.m_classifier;
}

// Reports the first problem found. An invalid coordinate also gives an empty answer, so isValid()
// has to be asked separately.
QString MavenCoordinate::pathProblem() const
{
    if (!m_valid)
        return {};
    // The group's dots become folders, so its dots are fine; ".." there gives empty folder
    // names, which path joining drops.
    if (holdsSeparatorOrNul(m_groupId))
        return namePartProblem(m_groupId);
    for (const QString *part : {&m_artifactId, &m_version}) {
        if (QString problem = namePartProblem(*part); !problem.isEmpty())
            return problem;
    }
    if (!m_classifier.isEmpty()) {
        if (QString problem = namePartProblem(m_classifier); !problem.isEmpty())
            return problem;
    }
    if (m_extension)
        return namePartProblem(*m_extension);
    return {};
}

QString MavenCoordinate::namePartProblem(const QString &part)
{
    if (holdsSeparatorOrNul(part))
        return tr("\"%1\" holds a path separator or a NUL character").arg(part);
    // Without separators, what else could leave the folder or name none: the folder itself,
    // its parent, or a drive.
    if (part.isEmpty() || part == QLatin1String(".") || part == QLatin1String(".."))
        return tr("\"%1\" names no file of its own").arg(part);
    // A part from parse() cannot hold a colon; this matters for text from elsewhere, such as "C:"
    // or "C:name".
    if (part.size() >= 2 && part.at(1) == QLatin1Char(':') && part.at(0).isLetter())
        return tr("\"%1\" names a drive").arg(part);
    return {};
}
