#pragma once

// What a user's mouse and keyboard do to the window's grids, tabs and number
// fields, for the window tests.

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QList>
#include <QMouseEvent>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

#include "editorfixture.h"
#include "numberfield.h"
#include "table.h"

// Types text as key presses that carry it, letter by letter (QTest's own
// key clicks know ASCII only).
inline void typeText(QWidget *widget, const QString &text)
{
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &release);
    }
}

// The centre of a cell, the row scrolled into view first, as a user would.
inline QPoint rowCentre(QTableView *view, int row, int column = 1)
{
    const QModelIndex index = view->model()->index(row, column);
    view->scrollTo(index);
    return view->visualRect(index).center();
}

inline void clickRow(QTableView *view, int row)
{
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, rowCentre(view, row));
}

inline void clickTab(QTabWidget *tabs, int index)
{
    QTabBar *bar = tabs->tabBar();
    QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->tabRect(index).center());
}

// A tab of the window's page control.
inline void clickTab(Editor &editor, int index)
{
    clickTab(editor.window->pageControl(), index);
}

// Presses on one row, drags over the rows between and releases on another,
// as a user's mouse does, with modifiers held throughout.
inline void dragRow(QTableView *view, int from, int to, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QWidget *viewport = view->viewport();
    QTest::mousePress(viewport, Qt::LeftButton, modifiers, rowCentre(view, from));
    const int step = from < to ? 1 : -1;
    for (int row = from; row != to + step; row += step) {
        QMouseEvent move(QEvent::MouseMove, rowCentre(view, row), viewport->mapToGlobal(rowCentre(view, row)),
                         Qt::NoButton, Qt::LeftButton, modifiers);
        QApplication::sendEvent(viewport, &move);
    }
    QTest::mouseRelease(viewport, Qt::LeftButton, modifiers, rowCentre(view, to));
}

// Types text into a number field and confirms it with Enter.
inline void typeNumber(NumberField *field, const QString &text)
{
    auto *line = field->findChild<QLineEdit *>();
    field->setFocus();
    line->selectAll();
    QTest::keyClicks(line, text);
    QTest::keyClick(line, Qt::Key_Return);
}

// Codes of the table's records in stored order.
inline QList<int> storedCodes(const vantrel::Table &table)
{
    QList<int> codes;
    for (int position = 1; position <= table.totalRecordCount(); ++position)
        codes << table.atPosition(position).asInt(0);
    return codes;
}
