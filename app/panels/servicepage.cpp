/*
 * Builds a page with three toolbars above a grid of services: number and sound mode, flags, and
 * search. The constructor creates the controls that need no data, and bind() later adds the pick
 * lists and check boxes tied to the current service record. Names are derived from the grid's
 * name, so that several pages can exist without their controls sharing names.
 */
#include "servicepage.h"

#include <array>
#include <utility>

#include <QAction>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QToolBar>
#include <QVBoxLayout>

#include "DataModule_7zi.h"
#include "boundcheckbox.h"
#include "boundpicklist.h"
#include "datagrid.h"
#include "numberfield.h"

// With a gridName of "X" the bars are called XToolBar, XFindBar and XFlagsBar, so the name has to
// differ between pages.
ServicePage::ServicePage(const QString &gridName, const QString &numberFieldName, QWidget *parent)
    : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(2);
    m_toolBar = new QToolBar(this);
    m_toolBar->setObjectName(gridName + QStringLiteral("ToolBar"));
    m_number = new NumberField(numberFieldName, m_toolBar);
    // The range is set before the first value, so that 1 is shown within the limits of 1 to 3000.
    m_number->setRange(1, 3000);
    m_number->showValue(1);
    m_toolBar->addWidget(new QLabel(QStringLiteral(" Номер канала"), m_toolBar));
    m_toolBar->addWidget(m_number);
    // A bar of its own: in a narrow window the other bars tuck their last
    // controls away, and the search must stay in reach.
    m_findBar = new QToolBar(this);
    m_findBar->setObjectName(gridName + QStringLiteral("FindBar"));
    m_find = new QLineEdit(m_findBar);
    m_find->setObjectName(gridName + QStringLiteral("Find"));
    m_find->setAccessibleName(QStringLiteral("Найти"));
    m_find->setPlaceholderText(QStringLiteral("Найти (Ctrl+F)"));
    m_find->setToolTip(QStringLiteral("Part of a name, a SvcId, N or key; Esc shows every service again"));
    m_find->setClearButtonEnabled(true);
    m_find->setMinimumWidth(120);
    m_find->setMaximumWidth(360);
    // Routes the field's key presses through eventFilter(), which gives Esc its meaning.
    m_find->installEventFilter(this);
    m_findBar->addWidget(new QLabel(QStringLiteral(" Найти "), m_findBar));
    m_findBar->addWidget(m_find);
    m_goTo = m_findBar->addAction(QStringLiteral("go to"));
    m_goTo->setObjectName(gridName + QStringLiteral("GoTo"));
    m_goTo->setCheckable(true);
    m_goTo->setToolTip(QStringLiteral("Go to the hits one by one (F3, Shift+F3) instead of showing only them"));
    // The toolbar makes the button itself, so it has to be asked for. The button takes the same
    // object name as the action, and a lookup by name must therefore also give the type.
    if (QWidget *button = m_findBar->widgetForAction(m_goTo); button != nullptr) {
        button->setObjectName(m_goTo->objectName());
        button->setAccessibleName(m_goTo->text());
    }
    m_flagsBar = new QToolBar(this);
    m_flagsBar->setObjectName(gridName + QStringLiteral("FlagsBar"));
    m_grid = new DataGrid(gridName, this);
    // The order of these calls is the order on screen, with the search directly above the grid.
    // Only the grid has a stretch factor, so it takes all the spare height.
    layout->addWidget(m_toolBar);
    layout->addWidget(m_flagsBar);
    layout->addWidget(m_findBar);
    layout->addWidget(m_grid, 1);
}

bool ServicePage::eventFilter(QObject *watched, QEvent *event)
{
    // Esc is taken only while the field holds text. In an empty field it passes on, so it can
    // still act on the surrounding window.
    if (watched == m_find && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape && !m_find->text().isEmpty()) {
        // The text is emptied before the focus moves, so listeners to the field have already seen
        // the change when the grid becomes active.
        m_find->clear();
        m_grid->setFocus();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

// Call it once, after construction: each call would append another separator and another set of
// controls.
void ServicePage::bind(vantrel::TDM_7zi &db, TableModel *, CommandRunner *runner)
{
    m_toolBar->addSeparator();
    const QString prefix = m_grid->objectName();
    // Creates a pick list for one field of the service record, with Code and Name as the list
    // table's columns. It captures by reference, which is fine because it is used only inside this
    // call.
    auto addPickList = [&](QToolBar *bar, const QString &label, const QString &field, vantrel::Table &list) {
        bar->addWidget(new QLabel(label, bar));
        auto *pick = new BoundPickList(db.ServiceTable_DataSource, field, list, QStringLiteral("Code"),
                                       QStringLiteral("Name"), bar);
        // The grid's name followed by the field's name, so the same field on two pages yields two
        // different object names.
        pick->setObjectName(prefix + field);
        pick->setAccessibleName(label.trimmed());
        pick->setCommandRunner(runner);
        pick->setMinimumContentsLength(8);
        bar->addWidget(pick);
    };
    addPickList(m_toolBar, QStringLiteral("Sound Mode "), QStringLiteral("SoundMode"), db.SoundMode);
    addPickList(m_flagsBar, QStringLiteral("Typ Ch "), QStringLiteral("TypCh"), db.ChMode);
    m_flagsBar->addSeparator();
    // Each pair is a field of the service table and its caption, and the boxes appear in this
    // order. Another flag needs a further pair and a larger array size.
    const std::array<std::pair<QString, QString>, 4> boxes{{{QStringLiteral("IsAc3"), QStringLiteral("Ac3")},
                                                            {QStringLiteral("IsSkip"), QStringLiteral("Skip")},
                                                            {QStringLiteral("IsCas"), QStringLiteral("Cas")},
                                                            {QStringLiteral("IsLock"), QStringLiteral("Lock")}}};
    for (const auto &[field, caption] : boxes) {
        auto *box = new BoundCheckBox(db.ServiceTable_DataSource, field, caption, m_flagsBar);
        box->setObjectName(prefix + field);
        box->setAccessibleName(caption);
        // The boxes get the same command runner as the pick lists, so edits from either kind of
        // control go through one place.
        box->setCommandRunner(runner);
        m_flagsBar->addWidget(box);
    }
}
