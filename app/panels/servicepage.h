#pragma once

#include <QWidget>

class CommandRunner;
class DataGrid;
class NumberField;
class QAction;
class QLineEdit;
class QToolBar;
class TableModel;

namespace vantrel
{
class TDM_7zi;
}

// A tab of services ("ТВ Каналы" or "Радио Каналы"): a toolbar with the
// channel number field and the "Sound Mode " pick list, a second one with
// the "Typ Ch " pick list and the "Ac3", "Skip", "Cas", "Lock" boxes of the
// current service (one row would not fit beside the panels), and a third
// with the search, above the grid.
class ServicePage final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ServicePage)

public:
    ServicePage(const QString &gridName, const QString &numberFieldName, QWidget *parent = nullptr);

    DataGrid *grid() const { return m_grid; }
    NumberField *numberField() const { return m_number; }
    // The search over the page's services (Ctrl+F); Esc in it empties it.
    QLineEdit *findField() const { return m_find; }
    // "go to": the search moves to its hits (F3, Shift+F3) instead of
    // narrowing the page to them.
    QAction *goToItem() const { return m_goTo; }

    // Puts the controls bound to the current service on the toolbar.
    void bind(vantrel::TDM_7zi &db, TableModel *services, CommandRunner *runner);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QToolBar *m_toolBar;
    QToolBar *m_flagsBar;
    QToolBar *m_findBar;
    NumberField *m_number;
    QLineEdit *m_find;
    QAction *m_goTo;
    DataGrid *m_grid;
};
