// Cells of one line of text are painted the short way; each must come out
// exactly as the style paints it, pixel for pixel, whatever its text,
// alignment, font, selection, width or style.

#include <memory>
#include <optional>

#include <QHeaderView>
#include <QImage>
#include <QPainter>
#include <QStandardItemModel>
#include <QStyleFactory>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTest>

#include "lookupdelegate.h"
#include "modelfixture.h"
#include "qtestregistry.h"

using namespace Qt::StringLiterals;

namespace
{

// Fills a model with one row per case, paints the view once through Qt's QStyledItemDelegate and
// twice through LookupDelegate, and compares the images pixel by pixel. A CellCase holds what one
// row needs; the data function adds the view's side: style, column width, selection and whether
// the view is enabled. paintView swaps the delegate and renders the viewport, so the model,
// selection and size stay the same between the images.
struct CellCase
{
    QString text;
    Qt::Alignment alignment;
    bool bold;
    // Without a value the item gets no check state and so no box, which differs from Unchecked, an
    // empty box. Cases fills the members by position, so a new one goes at the end with a default.
    std::optional<Qt::CheckState> check = std::nullopt;
    // Concerns this row's items; the test's own enabled column switches the whole view.
    bool enabled = true;
};

// Short, wide (elided), Cyrillic, digits, centred, bold, empty, check boxes,
// cells not enabled.
const CellCase Cases[] = {
    {u"BBC One"_s, Qt::AlignLeft | Qt::AlignVCenter, false}
    , {u"Первый канал"_s, Qt::AlignLeft | Qt::AlignVCenter, false}
    , {u"11778"_s, Qt::AlignCenter, false}
    , {u"A name far too long for the narrow column it is shown in"_s, Qt::AlignLeft | Qt::AlignVCenter, false}
    , {u"Длинное название канала, которое не помещается"_s, Qt::AlignCenter, false}
    , {u"Россия 24"_s, Qt::AlignLeft | Qt::AlignVCenter, true}
    , {u"27500"_s, Qt::AlignCenter, true}
    , {QString(), Qt::AlignLeft | Qt::AlignVCenter, false}
    , {u"ё е Ё"_s, Qt::AlignCenter, false}
    , {QString(), Qt::AlignCenter, false, Qt::Checked}
    , {QString(), Qt::AlignLeft | Qt::AlignVCenter, false, Qt::Unchecked}
    , {QString(), Qt::AlignCenter, false, Qt::PartiallyChecked}
    , {u"Lock"_s, Qt::AlignLeft | Qt::AlignVCenter, false, Qt::Checked}
    , {QString(), Qt::AlignCenter, false, Qt::Unchecked, false}
    , {u"Off"_s, Qt::AlignLeft | Qt::AlignVCenter, true, std::nullopt, false}
};

// The view's cells as the delegate paints them, focus and selection as set.
QImage paintView(QTableView &view, QAbstractItemDelegate *delegate)
{
    view.setItemDelegate(delegate);
    view.viewport()->update();
    QImage image(view.viewport()->size(), QImage::Format_ARGB32);
    // The new image is uninitialised, so it gets a known content before the view draws over it.
    image.fill(Qt::transparent);
    // Paints at once into the image, without waiting for the paint event asked for above.
    view.viewport()->render(&image);
    return image;
}

}  // namespace

class PlainCellPainterTest : public QObject
{
    Q_OBJECT

private slots:
    void cellsLookAsTheStylePaintsThem_data();
    void cellsLookAsTheStylePaintsThem();
};

void PlainCellPainterTest::cellsLookAsTheStylePaintsThem_data()
{
    QTest::addColumn<QString>("styleName");
    QTest::addColumn<int>("columnWidth");
    QTest::addColumn<bool>("selected");
    QTest::addColumn<bool>("enabled");
    for (const QString &name : {u"Fusion"_s, u"Windows"_s}) {
        const QByteArray style = name.toLatin1();
        QTest::addRow("%s, wide columns", style.data()) << name << 400 << false << true;
        QTest::addRow("%s, narrow columns elide", style.data()) << name << 60 << false << true;
        QTest::addRow("%s, selected rows", style.data()) << name << 90 << true << true;
        QTest::addRow("%s, disabled grid", style.data()) << name << 90 << true << false;
    }
}

void PlainCellPainterTest::cellsLookAsTheStylePaintsThem()
{
    QFETCH(QString, styleName);
    QFETCH(int, columnWidth);
    QFETCH(bool, selected);
    QFETCH(bool, enabled);

    // Each case in a row of its own, in two columns, so alternate rows and
    // both sides of a grid line are covered.
    QStandardItemModel model(static_cast<int>(std::size(Cases)), 2);
    modeltest::attachTester(&model);
    for (int row = 0; row < model.rowCount(); ++row) {
        const CellCase &cell = Cases[row];
        for (int column = 0; column < 2; ++column) {
            // setItem below passes the item to the model, which deletes it.
            auto *item = new QStandardItem(cell.text);
            item->setTextAlignment(cell.alignment);
            item->setEnabled(cell.enabled);
            if (cell.check) {
                item->setCheckable(true);
                item->setCheckState(*cell.check);
            }
            if (cell.bold) {
                QFont bold;
                bold.setBold(true);
                item->setFont(bold);
            }
            model.setItem(row, column, item);
        }
    }

    const std::unique_ptr<QStyle> style(QStyleFactory::create(styleName));
    QVERIFY(style != nullptr);
    QTableView view;
    view.setStyle(style.get());
    view.setModel(&model);
    view.setAlternatingRowColors(true);
    // Word wrap is on by default. Without it a long text stays on one line and is elided.
    view.setWordWrap(false);
    view.setSelectionBehavior(QAbstractItemView::SelectRows);
    // In this mode selectRow adds to the rows already selected; in the default mode the loop below
    // would leave just the last row selected.
    view.setSelectionMode(QAbstractItemView::MultiSelection);
    view.horizontalHeader()->setDefaultSectionSize(columnWidth);
    // Two columns and 60 pixels more: columns of 60 give a view 180 wide.
    view.resize(2 * columnWidth + 60, 400);
    view.setEnabled(enabled);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    if (selected) {
        for (int row = 0; row < model.rowCount(); row += 2)
            view.selectRow(row);
    }

    // Both delegates stay owned by this function: setItemDelegate does not take them over.
    QStyledItemDelegate styleWay;
    LookupDelegate shortWay;
    const QImage expected = paintView(view, &styleWay);
    // The second paint draws the lines the first one laid out and kept.
    for (const char *paint : {"first paint", "repaint"}) {
        // The same delegate object is used in both rounds, so what it kept in the first is there
        // in the second.
        const QImage painted = paintView(view, &shortWay);
        // Equal sizes keep the coordinates below inside both images.
        QCOMPARE(painted.size(), expected.size());
        for (int y = 0; y < expected.height(); ++y) {
            for (int x = 0; x < expected.width(); ++x) {
                if (painted.pixel(x, y) != expected.pixel(x, y))
                    QFAIL(qPrintable(u"%1: pixel (%2, %3) differs, row %4 column %5"_s.arg(QLatin1String(paint))
                                         .arg(x).arg(y).arg(view.rowAt(y)).arg(view.columnAt(x))));
            }
        }
    }
    // The delegates are declared after the view and so destroyed before it; the view drops its
    // pointer first.
    view.setItemDelegate(nullptr);
}

VANTREL_QTEST(PlainCellPainterTest);

#include "plaincellpainter_test.moc"
