/*
 * Checks how a command line is cut into arguments and how references to variables are replaced in
 * it. Splitting alone, expansion alone and the two combined each have a table of inputs and
 * expected results, and the expanding ones share one fixed environment, so the variables of the
 * machine play no part. The combined table shows that quoting decides which references are
 * replaced and that an inserted value is not cut again.
 */
#include "core/text/CommandLine.h"

#include <QTest>
#include <QProcessEnvironment>

namespace {

// Besides plain values it holds the awkward ones: an empty value, one that looks like a reference
// itself, and some with blanks or quotes. A name the tables expect to be unset, such as NOPE, must
// not be added here.
QProcessEnvironment testEnvironment()
{
    QProcessEnvironment environment;
    environment.insert("HOME", "/h");
    environment.insert("A", "1");
    environment.insert("B", "2");
    environment.insert("_U", "u");
    environment.insert("EMPTY", "");
    environment.insert("DOLLAR", "$HOME");
    environment.insert("SPACED", "x y");
    environment.insert("\u00c4", "umlaut");
    environment.insert("QUOTED", "a' 'b");
    // A pack can name itself so; pasted into a shell script, the name would run.
    environment.insert("INST_NAME", "x'\"$(touch pwned)`touch pwned`; touch pwned #");
    return environment;
}

} // namespace

class CommandLineTest : public QObject {
    Q_OBJECT

private slots:
    // The inputs are C++ literals, so one level of backslashes belongs to the source: "a\\nb"
    // stands for a, backslash, n, b and contains no line break.
    void splitArguments_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QStringList>("arguments");

        QTest::newRow("plain words") << "java -jar x.jar" << QStringList{"java", "-jar", "x.jar"};
        QTest::newRow("leading, trailing and repeated blanks") << "  a   b  " << QStringList{"a", "b"};
        QTest::newRow("empty line") << "" << QStringList();
        QTest::newRow("white space only") << "  \t \n " << QStringList();
        QTest::newRow("any white space separates") << "a\tb\nc\u2003d" << QStringList{"a", "b", "c", "d"};
        QTest::newRow("apostrophes group") << "java 'a b'" << QStringList{"java", "a b"};
        QTest::newRow("escaped quote inside quotes") << "\"a\\\"b\" c" << QStringList{"a\"b", "c"};
        QTest::newRow("escaped backslash inside quotes") << "\"a\\\\b\"" << QStringList{"a\\b"};
        QTest::newRow("other backslash inside quotes stays") << "\"a\\nb\"" << QStringList{"a\\nb"};
        QTest::newRow("escaped apostrophe inside apostrophes") << "'a\\'b'" << QStringList{"a'b"};
        QTest::newRow("backslash outside quotes stays") << "a\\\"b c\" \\\\" << QStringList{"a\\b c", "\\\\"};
        QTest::newRow("backslash ends an unclosed quote") << "\"a\\" << QStringList{"a\\"};
        QTest::newRow("quotes join word parts") << "a\"b c\"d" << QStringList{"ab cd"};
        QTest::newRow("other quote inside quotes") << "\"it's\" 'say \"hi\"'" << QStringList{"it's", "say \"hi\""};
        // Unlike in a shell, an empty pair of quotes yields nothing, so an empty argument cannot
        // be written this way.
        QTest::newRow("empty quotes give no argument") << "a \"\" '' b" << QStringList{"a", "b"};
        QTest::newRow("unclosed quote runs to the end") << "x \"a  b " << QStringList{"x", "a  b "};
        QTest::newRow("shell characters are plain") << "a;b | c $(d) `e`" << QStringList{"a;b", "|", "c", "$(d)", "`e`"};
    }

    void splitArguments()
    {
        QFETCH(QString, line);
        // QTEST compares the result with the named column of the current row, so that column needs
        // no QFETCH.
        QTEST(StringUtils::splitArguments(line), "arguments");
    }

    void expandVariables_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");

        QTest::newRow("no reference") << "plain %HOME% text" << "plain %HOME% text";
        QTest::newRow("bare name") << "$HOME/x" << "/h/x";
        QTest::newRow("braced name") << "${HOME}x" << "/hx";
        // A bare name takes as many name characters as follow. The name looked up is HOMEx, which
        // is unset, so the text stays as it is.
        QTest::newRow("bare name runs on") << "$HOMEx" << "$HOMEx";
        QTest::newRow("name at the end") << "x$A" << "x1";
        QTest::newRow("underscore name") << "$_U" << "u";
        QTest::newRow("unicode letter name") << "$\u00c4." << "umlaut.";
        QTest::newRow("double dollar") << "$$HOME" << "$$HOME";
        QTest::newRow("dollar before other character") << "$-x $ y" << "$-x $ y";
        QTest::newRow("lone dollar at the end") << "a$" << "a$";
        QTest::newRow("unclosed brace") << "${HOME" << "${HOME";
        QTest::newRow("unset name") << "$NOPE/x" << "$NOPE/x";
        QTest::newRow("unset braced name") << "${NOPE}/x" << "${NOPE}/x";
        // An empty value is treated like an unset one: the reference stays in the text and is not
        // replaced by nothing.
        QTest::newRow("empty value") << "$EMPTY ${EMPTY}" << "$EMPTY ${EMPTY}";
        QTest::newRow("two references") << "$A$B" << "12";
        QTest::newRow("braced then bare") << "${A}$B" << "12";
        // Although B is set, its reference stays too, because the dollar after an unset name is
        // consumed with it. In "$A$B" the first name is set and both are replaced.
        QTest::newRow("unset name swallows the next dollar") << "$NOPE$B" << "$NOPE$B";
        QTest::newRow("braced name takes any character") << "${A B}" << "${A B}";
        // The inserted text $HOME is not looked at again, so a value cannot bring in further
        // references.
        QTest::newRow("value is not expanded again") << "$DOLLAR" << "$HOME";
    }

    void expandVariables()
    {
        QFETCH(QString, text);
        QTEST(StringUtils::expandVariables(text, testEnvironment()), "expected");
    }

    void splitAndExpandArguments_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QStringList>("arguments");

        QTest::newRow("empty") << "" << QStringList();
        QTest::newRow("value with blanks stays one argument") << "run $SPACED" << QStringList{"run", "x y"};
        QTest::newRow("double-quoted argument is expanded") << "\"$HOME/a b\" c" << QStringList{"/h/a b", "c"};
        QTest::newRow("apostrophes keep a reference") << "'$HOME/a b' c" << QStringList{"$HOME/a b", "c"};
        QTest::newRow("apostrophes keep a braced reference") << "'${HOME}'" << QStringList{"${HOME}"};
        // Four pieces form one word: x, the literal $A from the apostrophes, 2 for $B, and 1 for
        // the reference in double quotes, together x$A21.
        QTest::newRow("apostrophes within a word") << "x'$A'$B\"$A\"" << QStringList{"x$A21"};
        // The closing quote ends the name in "$A"B, so A is looked up and not AB; the opening
        // apostrophe does the same in the second word.
        QTest::newRow("quote ends a name") << "\"$A\"B $A'B'" << QStringList{"1B", "1B"};
        QTest::newRow("apostrophe inside double quotes is plain") << "\"it's $A\"" << QStringList{"it's 1"};
        QTest::newRow("double quotes inside apostrophes are plain") << "'say \"$A\"'" << QStringList{"say \"$A\""};
        QTest::newRow("escaped apostrophe inside apostrophes") << "'a\\'$A'" << QStringList{"a'$A"};
        QTest::newRow("unclosed apostrophe keeps the rest") << "x '$A b" << QStringList{"x", "$A b"};
        QTest::newRow("value with quotes is not split again") << "$QUOTED" << QStringList{"a' 'b"};
        QTest::newRow("empty quotes give no argument") << "'' \"\"" << QStringList();
        // The apostrophes leave the reference in the script unexpanded, for the started shell to
        // resolve from its own environment.
        QTest::newRow("shell script in apostrophes")
            << "sh -c 'echo \"$INST_NAME\"'" << QStringList{"sh", "-c", "echo \"$INST_NAME\""};
        // The value contains quotes, blanks and a semicolon, yet arrives whole as the second
        // argument, because splitting does not look at inserted text.
        QTest::newRow("hostile value stays one argument")
            << "echo $INST_NAME" << QStringList{"echo", "x'\"$(touch pwned)`touch pwned`; touch pwned #"};
        QTest::newRow("unset reference stays") << "tool $NOPE" << QStringList{"tool", "$NOPE"};
    }

    void splitAndExpandArguments()
    {
        QFETCH(QString, line);
        QTEST(StringUtils::splitAndExpandArguments(line, testEnvironment()), "arguments");
    }
};

QTEST_GUILESS_MAIN(CommandLineTest)
#include "CommandLineTest.moc"
