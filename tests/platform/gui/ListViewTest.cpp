// The list view shows plain list data through a table model, so a million
// rows must be cheap to fill, to show and to scroll.

#include "wizard/GuiTest.h"

#include <QHeaderView>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include "base/ListViewData.h"
#include "platform/gui/ListView.h"

using namespace korvelin;

class ListViewTest : public QObject {
    Q_OBJECT
private slots:
    // Data is added after the model is made, so the model must read the data as it is now, not a
    // copy taken when it was made.
    void modelShowsHeadersItemsAndSubItems() {
        ListViewData data;
        ListViewModel model(data);
        data.addColumnHeader("Column 1");
        data.addColumnHeader("Column 2");
        data.addColumnHeader("Column 3");
        const int first = data.addItem("Zürich");
        data.setSubItem(first, 2, "only the third");
        data.addItem("second");
        // Item numbers given to setSubItem count from 1: item 2 is the second item, model row 1.
        // Sub-item column numbers match model columns.
        data.setSubItem(2, 1, "b");

        QCOMPARE(model.rowCount(), 2);
        QCOMPARE(model.columnCount(), 3);
        QCOMPARE(model.headerData(0, Qt::Horizontal).toString(), QStringLiteral("Column 1"));
        QCOMPARE(model.headerData(2, Qt::Horizontal).toString(), QStringLiteral("Column 3"));
        QCOMPARE(model.data(model.index(0, 0)).toString(), QStringLiteral("Zürich"));
        // A sub-item never set is an empty cell, not a shifted neighbour.
        QCOMPARE(model.data(model.index(0, 1)).toString(), QString());
        QCOMPARE(model.data(model.index(0, 2)).toString(), QStringLiteral("only the third"));
        QCOMPARE(model.data(model.index(1, 1)).toString(), QStringLiteral("b"));
        // Cells have text only: no icon role and no editing.
        QVERIFY(!model.data(model.index(0, 0), Qt::DecorationRole).isValid());
        QVERIFY(!(model.flags(model.index(0, 0)) & Qt::ItemIsEditable));
    }

    void batchedUpdatesResetTheModelOnce() {
        ListViewData data;
        ListViewModel model(data);
        QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
        // Changes between beginUpdate and endUpdate are announced to the model as one reset,
        // whatever their number.
        data.beginUpdate();
        data.clearColumnHeaders();
        data.clearItems();
        data.addColumnHeader("Column 1");
        for (int i = 0; i < 100; ++i) data.addItem(std::to_string(i));
        data.endUpdate();
        QCOMPARE(resets.count(), 1);
        QCOMPARE(model.rowCount(), 100);

        data.clearItems();  // an unbatched change is announced on its own
        QCOMPARE(resets.count(), 2);
        QCOMPARE(model.rowCount(), 0);
    }

    void aMillionRowsShowAndScroll() {
        ListViewData data;
        ListView view(data);
        view.resize(520, 170);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));

        constexpr int kRows = 1'000'000;
        // Filling inside one batch after the view is shown gives the view one reset instead of a
        // million separate changes.
        data.beginUpdate();
        for (int c = 1; c <= 3; ++c) data.addColumnHeader("Column " + std::to_string(c));
        for (int i = 1; i <= kRows; ++i) {
            const int item = data.addItem("row " + std::to_string(i));
            data.setSubItem(item, 1, std::to_string(i * 2));
            data.setSubItem(item, 2, "x");
        }
        data.endUpdate();

        QCOMPARE(view.model()->rowCount(), kRows);
        view.scrollToBottom();
        QCoreApplication::processEvents();
        // A point three pixels above the viewport's bottom edge lies in the last visible row,
        // which must be the last row of the data.
        const QModelIndex last = view.indexAt(QPoint(5, view.viewport()->height() - 3));
        QVERIFY(last.isValid());
        QCOMPARE(last.row(), kRows - 1);
        QCOMPARE(last.data().toString(), QStringLiteral("row 1000000"));
        QCOMPARE(view.model()->index(kRows - 1, 1).data().toString(), QStringLiteral("2000000"));
        QCOMPARE(view.verticalScrollBar()->value(), view.verticalScrollBar()->maximum());
    }

    void mouseMovesOverTheRowsAreRaised() {
        ListViewData data;
        data.addColumnHeader("Column 1");
        data.addItem("a");
        ListView view(data);
        view.resize(200, 120);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QSignalSpy moves(&view, &ListView::mouseMove);
        QTest::mouseMove(view.viewport(), QPoint(20, 10));
        // QTRY_VERIFY waits until the event has been delivered and the signal raised.
        QTRY_VERIFY(moves.count() >= 1);
        // Arguments 2 and 3 of mouseMove carry x and y in viewport coordinates.
        QCOMPARE(moves.last().at(2).toInt(), 20);
        QCOMPARE(moves.last().at(3).toInt(), 10);
    }
};

KORVELIN_GUI_TEST_MAIN(ListViewTest)
#include "ListViewTest.moc"
