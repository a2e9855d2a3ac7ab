/*
 * Checks the dialog that asks which instance a downloaded resource should go to: its labels, how a
 * selection becomes chosenInstanceId, and the ways to accept it. A MainWindowBench supplies the
 * instance and icon lists, set up before each row and torn down after it. Each case opens its
 * dialog through openDialog() and finds instances in the view by id with rowOf().
 */
#include "ui/dialogs/instance/ImportResourceDialog.h"

#include "tests/ui/MainWindowFakes.h"

#include <QLabel>
#include <QListView>
#include <QTest>

class ImportResourceDialogTest : public QObject {
    Q_OBJECT

    MainWindowBench m_bench;

    // Looks the row up by instance id rather than by position, so the cases do not depend on how
    // the view sorts. An id that is not shown gives an invalid index.
    QModelIndex rowOf(const ImportResourceDialog &dialog, const QString &id)
    {
        const QAbstractItemModel *model = dialog.instanceView()->model();
        for (int row = 0; row < model->rowCount(); ++row) {
            if (model->index(row, 0).data(InstanceList::InstanceKeyRole).toString() == id)
                return model->index(row, 0);
        }
        return {};
    }

    // The file name carries markup on purpose: shown as rich text, the tags would vanish from the
    // label. The kind matters to the label case alone, so the others take the default.
    std::unique_ptr<ImportResourceDialog> openDialog(LocalResourceType type = LocalResourceType::ShaderPack)
    {
        return std::make_unique<ImportResourceDialog>(QStringLiteral("/downloads/pack <b>1</b>.zip"), type,
                                                      *m_bench.instances, m_bench.icons.get());
    }

private slots:
    // The dialogs refer to the bench's lists. They are held by local pointers in the cases, so
    // they are gone before cleanup() takes the bench down.
    void init() { QVERIFY(m_bench.setUp()); }
    void cleanup() { m_bench.tearDown(); }

    void labelsNameTheKindAndTheFile_data()
    {
        QTest::addColumn<LocalResourceType>("type");
        QTest::addColumn<QString>("kind");
        QTest::newRow("shader pack") << LocalResourceType::ShaderPack << "shader pack";
        QTest::newRow("world save") << LocalResourceType::WorldSave << "world save";
        QTest::newRow("texture pack") << LocalResourceType::TexturePack << "texture pack";
    }

    void labelsNameTheKindAndTheFile()
    {
        QFETCH(LocalResourceType, type);
        QFETCH(QString, kind);
        const auto dialog = openDialog(type);
        // Both labels are found by object name, so renaming them in the form breaks this case.
        const auto *label = dialog->findChild<QLabel *>(QStringLiteral("label"));
        const auto *file = dialog->findChild<QLabel *>(QStringLiteral("label_file_path"));
        QCOMPARE(label->text(), QStringLiteral("Choose the instance you would like to import this %1 to.").arg(kind));
        QCOMPARE(file->text(), QStringLiteral("File: /downloads/pack <b>1</b>.zip"));
        // The text compares equal whether or not the label would render the tags, so the format is
        // checked separately.
        QCOMPARE(file->textFormat(), Qt::PlainText);
    }

    void selectionChoosesAndTheLastOneCounts()
    {
        const auto dialog = openDialog();
        QItemSelectionModel *selection = dialog->instanceView()->selectionModel();
        // ClearAndSelect replaces the selection, so the change from beta to alpha reaches the
        // dialog as one new choice and not as two selected instances.
        selection->select(rowOf(*dialog, "beta"), QItemSelectionModel::ClearAndSelect);
        QCOMPARE(dialog->chosenInstanceId, QStringLiteral("beta"));
        selection->select(rowOf(*dialog, "alpha"), QItemSelectionModel::ClearAndSelect);
        QCOMPARE(dialog->chosenInstanceId, QStringLiteral("alpha"));
        // Letting go of the selection keeps the choice.
        selection->clearSelection();
        QCOMPARE(dialog->chosenInstanceId, QStringLiteral("alpha"));
        dialog->accept();
        QCOMPARE(dialog->result(), int(QDialog::Accepted));
    }

    void doubleClickAcceptsAtOnce()
    {
        const auto dialog = openDialog();
        dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
        QListView *view = dialog->instanceView();
        // A list view may put its layout off until later; doing it now gives the row a real
        // rectangle for the mouse to hit.
        view->doItemsLayout();
        const QRect cell = view->visualRect(rowOf(*dialog, "beta"));
        QVERIFY(cell.isValid());
        // A mouse sends a plain click before the double click, so the row is already selected when
        // the second event accepts the dialog.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cell.center());
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, cell.center());
        QCOMPARE(dialog->result(), int(QDialog::Accepted));
        QCOMPARE(dialog->chosenInstanceId, QStringLiteral("beta"));
    }

    // OK is open from the start: the empty id that gives is refused by the caller.
    void okWithoutAChoiceAcceptsWithNoId()
    {
        const auto dialog = openDialog();
        // Without a selection the dialog still ends as accepted, so a caller cannot take that
        // result alone as proof that an instance was chosen.
        dialog->accept();
        QCOMPARE(dialog->result(), int(QDialog::Accepted));
        QVERIFY(dialog->chosenInstanceId.isEmpty());
    }
};

QTEST_MAIN(ImportResourceDialogTest)
#include "ImportResourceDialogTest.moc"
