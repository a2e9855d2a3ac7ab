/*
 * Checks how ModLicense::fromText splits a license text into its wording and its web address. Each
 * data row pairs a text with the whole ModLicense it must give, and Qt Test runs the check slot
 * once per row, comparing all at once.
 */
#include "minecraft/mod/ModLicense.h"

#include "tests/minecraft/mod/ModDetailsPrinting.h"

#include <QTest>

class ModLicenseTest : public QObject {
    Q_OBJECT

private slots:
    void fromText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<ModLicense>("license");
        QTest::newRow("one word") << "MIT" << ModLicense{"MIT", "MIT", {}, "MIT"};
        QTest::newRow("name and bracketed address")
            << "LGPL-3.0 (https://www.gnu.org/licenses/lgpl-3.0.html)"
            << ModLicense{"LGPL-3.0", "LGPL-3.0", "https://www.gnu.org/licenses/lgpl-3.0.html", "LGPL-3.0"};
        QTest::newRow("name and bare address")
            << "MIT https://opensource.org/licenses/MIT"
            << ModLicense{"MIT", "MIT", "https://opensource.org/licenses/MIT", "MIT"};
        // Several words fill the first and last fields but leave the second empty; a single word
        // such as MIT fills all three.
        QTest::newRow("three words") << "All rights reserved"
                                     << ModLicense{"All rights reserved", {}, {}, "All rights reserved"};
        QTest::newRow("only an address") << "https://example.org/license"
                                         << ModLicense{{}, {}, "https://example.org/license", {}};
        // The first address is dropped altogether: it is neither the result's address nor part of
        // its text.
        QTest::newRow("later address wins")
            << "A https://one.example https://two.example" << ModLicense{"A", "A", "https://two.example", "A"};
        // A word with a colon is no address unless it has a host.
        QTest::newRow("scheme without host") << "see:below" << ModLicense{"see:below", "see:below", {}, "see:below"};
    }

    void fromText()
    {
        QFETCH(QString, text);
        QTEST(ModLicense::fromText(text), "license");
    }
};

QTEST_GUILESS_MAIN(ModLicenseTest)
#include "ModLicenseTest.moc"
