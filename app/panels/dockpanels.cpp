/*
 * Builds three dock widgets, arranges them in the main window and carries their layout to and from
 * the settings. place() turns a set of panel properties into a window layout, and properties()
 * reads the window back into the same form. restore() fills m_read and calls place(), settle()
 * records what the window made of it, and save() compares the present state with that record to
 * decide between the live value and the one read. Floating geometry is tracked apart from this by
 * the event filter, since a docked widget no longer shows it.
 */
#include "dockpanels.h"

#include <algorithm>
#include <vector>

#include <QDockWidget>
#include <QEvent>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QSettings>
#include <QToolBar>
#include <QVBoxLayout>

#include "DataModule_7zi.h"
#include "boundpicklist.h"
#include "datagrid.h"
#include "numberfield.h"

namespace
{

// LeftDock and SecondLeftDock both stand for Qt's single left area, so converting a name to an
// area and back can lose which column was meant.
const QString TopDock = QStringLiteral("TBXMultiDock1");
const QString LeftDock = QStringLiteral("TBXMultiDock3");
const QString SecondLeftDock = QStringLiteral("TBXMultiDock4");
const QString BottomDock = QStringLiteral("TBXMultiDock5");
const QString RightDock = QStringLiteral("TBXMultiDock6");

// Gives LeftDock for the left area and for any value not listed. It cannot tell the second left
// column, so callers that care must work that out themselves, as currentDockName() does from
// geometry.
QString nameOf(Qt::DockWidgetArea area)
{
    switch (area) {
    case Qt::TopDockWidgetArea:
        return TopDock;
    case Qt::BottomDockWidgetArea:
        return BottomDock;
    case Qt::RightDockWidgetArea:
        return RightDock;
    default:
        break;
    }
    return LeftDock;
}

// Both left names, an empty name and an unknown one all end up in the left area.
Qt::DockWidgetArea areaOf(const QString &dockName)
{
    if (dockName == TopDock)
        return Qt::TopDockWidgetArea;
    if (dockName == BottomDock)
        return Qt::BottomDockWidgetArea;
    if (dockName == RightDock)
        return Qt::RightDockWidgetArea;
    return Qt::LeftDockWidgetArea;
}

}  // namespace

// Fills the per-panel arrays first, then adds the number fields, which reach their toolbars
// through those arrays, and places the docks last. The layout is therefore complete even if
// restore() is never called.
DockPanels::DockPanels(QMainWindow *window)
    : QObject(window)
    , m_window(window)
{
    const std::array<QString, PanelCount> captions{QStringLiteral("Satellite:"), QStringLiteral("LNB:"),
                                                   QStringLiteral("Transponders:")};
    const std::array<QString, PanelCount> gridNames{QStringLiteral("SatDBGrid"), QStringLiteral("LNBDBGrid"),
                                                    QStringLiteral("TpDBGrid")};
    for (int i = 0; i < PanelCount; ++i) {
        const auto at = static_cast<std::size_t>(i);
        auto *dock = new QDockWidget(captions[at], window);
        // The object name is also the prefix under which restore() and save() keep the panel's
        // settings, so changing it would orphan stored layouts.
        dock->setObjectName(panelName(static_cast<Panel>(i)));
        dock->setAccessibleName(dock->objectName());
        dock->setFeatures(QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetMovable
                          | QDockWidget::DockWidgetFloatable);
        dock->setAllowedAreas(Qt::AllDockWidgetAreas);
        auto *content = new QWidget(dock);
        auto *layout = new QVBoxLayout(content);
        layout->setContentsMargins(2, 2, 2, 2);
        layout->setSpacing(2);
        auto *toolBar = new QToolBar(content);
        toolBar->setObjectName(dock->objectName() + QStringLiteral("ToolBar"));
        toolBar->setIconSize(QSize(16, 16));
        auto *grid = new DataGrid(gridNames[at], content);
        layout->addWidget(toolBar);
        // The stretch of 1 gives the grid all spare height, while the toolbar keeps its own.
        layout->addWidget(grid, 1);
        dock->setWidget(content);
        m_docks[at] = dock;
        m_toolBars[at] = toolBar;
        m_grids[at] = grid;
        // Starting from the defaults gives place() below its input and gives save() something to
        // fall back on when no settings were read.
        m_read[at] = defaults(static_cast<Panel>(i));
        m_floatingSize[at] = QSize(m_read[at].floatingWidth, m_read[at].floatingHeight);
        // Move and resize events of the dock reach eventFilter(), which remembers its floating
        // geometry.
        dock->installEventFilter(this);
        // The index is captured by value because the slot runs long after the loop variable is
        // gone.
        connect(dock, &QDockWidget::dockLocationChanged, this, [this, at](Qt::DockWidgetArea area) {
            // The left area holds both left columns; which one is known
            // only from where the panel was placed.
            if (area == Qt::LeftDockWidgetArea
                && (m_lastDock[at] == LeftDock || m_lastDock[at] == SecondLeftDock))
                return;
            m_lastDock[at] = nameOf(area);
        });
    }
    m_satelliteNumber = new NumberField(QStringLiteral("TBXSpinEditItem3"), toolBar(Satellite));
    toolBar(Satellite)->addWidget(new QLabel(QStringLiteral(" Номер "), toolBar(Satellite)));
    toolBar(Satellite)->addWidget(m_satelliteNumber);
    m_transponderNumber = new NumberField(QStringLiteral("TBXSpinEditItem4"), toolBar(Transponder));
    toolBar(Transponder)->addWidget(new QLabel(QStringLiteral(" Номер"), toolBar(Transponder)));
    toolBar(Transponder)->addWidget(m_transponderNumber);

    place(m_read);
}

// Records position and size while a panel floats. The event is only observed: it goes on to the
// base class and then to the dock as usual.
bool DockPanels::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Move || event->type() == QEvent::Resize) {
        for (std::size_t at = 0; at < m_docks.size(); ++at) {
            // Without the floating test, the moves and resizes of a docked panel would overwrite
            // the geometry it should float at next time.
            if (m_docks[at] == watched && m_docks[at]->isFloating()) {
                m_floatingPos[at] = m_docks[at]->pos();
                m_floatingSize[at] = m_docks[at]->size();
            }
        }
    }
    return QObject::eventFilter(watched, event);
}

QString DockPanels::panelName(Panel panel)
{
    switch (panel) {
    case Satellite:
        return QStringLiteral("TBXDockablePanel4");
    case Lnb:
        return QStringLiteral("TBXDockablePanel1");
    case Transponder:
        break;
    }
    return QStringLiteral("TBXDockablePanel2");
}

// The built-in layout: Satellite above Lnb in the first left column, Transponder in the second.
// Fields not assigned here keep the initial values of PanelProperties.
EditorSettings::PanelProperties DockPanels::defaults(Panel panel)
{
    EditorSettings::PanelProperties p;
    switch (panel) {
    case Satellite:
        p.currentDock = LeftDock;
        p.dockPos = 0;
        p.dockedWidth = 302;
        p.dockedHeight = 155;
        p.splitHeight = 155;
        p.floatingWidth = 302;
        p.floatingHeight = 200;
        break;
    case Lnb:
        p.currentDock = LeftDock;
        p.dockPos = 1;
        p.dockedWidth = 302;
        p.dockedHeight = 400;
        p.splitHeight = 152;
        p.floatingWidth = 500;
        p.floatingHeight = 200;
        break;
    case Transponder:
        p.currentDock = SecondLeftDock;
        p.dockPos = 0;
        p.dockedWidth = 249;
        p.dockedHeight = 300;
        p.floatingWidth = 236;
        p.floatingHeight = 128;
        break;
    }
    return p;
}

void DockPanels::place(const Properties &properties)
{
    // Panels of one area go in their stored order; the second left column is
    // split off to the right of the first.
    std::vector<int> order{Satellite, Lnb, Transponder};
    // A stable sort keeps the enum order for equal positions. The defaults have positions 0, 1 and
    // 0, which gives Satellite, Transponder, Lnb; the last two do not compete, as they belong to
    // different columns.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        return properties[static_cast<std::size_t>(a)].dockPos < properties[static_cast<std::size_t>(b)].dockPos;
    });
    QDockWidget *firstColumn = nullptr;
    QDockWidget *lastInFirst = nullptr;
    QDockWidget *lastInSecond = nullptr;
    std::array<QString, 2> columnOrder{LeftDock, SecondLeftDock};
    // One pass for each left column, the first column first, because the second is split off from
    // a dock that must already be in the window.
    for (const QString &column : columnOrder) {
        for (int i : order) {
            const auto at = static_cast<std::size_t>(i);
            const EditorSettings::PanelProperties &p = properties[at];
            QDockWidget *dock = m_docks[at];
            QString name = p.currentDock;
            // An empty or unknown name from the settings counts as the first left column, so no
            // panel is left out of the layout.
            if (name != TopDock && name != BottomDock && name != RightDock && name != SecondLeftDock)
                name = LeftDock;
            // Top, bottom and right panels match neither column and wait for the loop further
            // down.
            if (name != column)
                continue;
            // Set before the dock is inserted, so that the dockLocationChanged handler finds a
            // left column name here and leaves it alone. Otherwise it would turn SecondLeftDock
            // into LeftDock.
            m_lastDock[at] = name;
            if (name == LeftDock) {
                if (lastInFirst == nullptr)
                    m_window->addDockWidget(Qt::LeftDockWidgetArea, dock);
                else
                    m_window->splitDockWidget(lastInFirst, dock, Qt::Vertical);
                lastInFirst = dock;
                if (firstColumn == nullptr)
                    firstColumn = dock;
            } else {
                // The first panel of the second column is split sideways off the first column's
                // top panel, and later ones go below it. With no panel in the first column it
                // simply takes the left area, and currentDockName() then reports LeftDock; save()
                // still writes the stored name as long as nothing has changed since settle().
                if (lastInSecond != nullptr)
                    m_window->splitDockWidget(lastInSecond, dock, Qt::Vertical);
                else if (firstColumn != nullptr)
                    m_window->splitDockWidget(firstColumn, dock, Qt::Horizontal);
                else
                    m_window->addDockWidget(Qt::LeftDockWidgetArea, dock);
                lastInSecond = dock;
            }
        }
    }
    // Panels sharing one of these areas are added in the sorted order too.
    for (int i : order) {
        const auto at = static_cast<std::size_t>(i);
        const QString &name = properties[at].currentDock;
        if (name == TopDock || name == BottomDock || name == RightDock) {
            m_lastDock[at] = name;
            m_window->addDockWidget(areaOf(name), m_docks[at]);
        }
    }
    QList<QDockWidget *> docks;
    QList<int> widths;
    QList<int> heights;
    for (int i = 0; i < PanelCount; ++i) {
        const auto at = static_cast<std::size_t>(i);
        const EditorSettings::PanelProperties &p = properties[at];
        // Visibility is set after the docks are inserted. removeDockWidget(), which restore() and
        // viewDefaults() call first, hides a dock, so this is also what brings it back.
        m_docks[at]->setVisible(p.visible);
        // A size with a zero or negative side is ignored and the earlier floating size stays.
        if (p.floatingWidth > 0 && p.floatingHeight > 0)
            m_floatingSize[at] = QSize(p.floatingWidth, p.floatingHeight);
        docks << m_docks[at];
        widths << std::max(p.dockedWidth, 50);
        // The split height wins over the docked height when it is set: Lnb's defaults of 152 and
        // 400 ask for 152. The floor of 50 keeps a tiny or missing stored size from collapsing a
        // panel.
        heights << std::max(p.splitHeight > 0 ? p.splitHeight : p.dockedHeight, 50);
    }
    // These are requests. QMainWindow fits them to the room in each area, so the resulting sizes
    // may differ, which is why settle() records them afterwards.
    m_window->resizeDocks(docks, widths, Qt::Horizontal);
    m_window->resizeDocks(docks, heights, Qt::Vertical);
}

// The dock owns its toggle action and the menu only shows it, so the check mark needs no code
// here. The captions differ from the dock titles on purpose of the menu's language, and the
// action's text is replaced without touching the title.
void DockPanels::fillViewMenu(QMenu *menu, QAction *viewDefaults)
{
    const std::array<QString, PanelCount> captions{QStringLiteral("Спутники:"), QStringLiteral("LNB"),
                                                   QStringLiteral("Транспондеры:")};
    for (int i = 0; i < PanelCount; ++i) {
        const auto at = static_cast<std::size_t>(i);
        // The dock's own toggle follows its visibility both ways.
        QAction *item = m_docks[at]->toggleViewAction();
        item->setText(captions[at]);
        item->setObjectName(panelName(static_cast<Panel>(i)) + QStringLiteral("Item"));
        menu->addAction(item);
    }
    menu->addSeparator();
    menu->addAction(viewDefaults);
}

// Resets column, order, visibility and floating state but carries the current sizes over, then
// lays the panels out anew through place().
void DockPanels::viewDefaults()
{
    Properties props;
    for (int i = 0; i < PanelCount; ++i) {
        const auto at = static_cast<std::size_t>(i);
        // Read before this panel is docked again: while it floats, properties() returns the docked
        // sizes from m_read rather than the size of the floating window.
        props[at] = properties(static_cast<Panel>(i));
        props[at].visible = true;
        m_docks[at]->setFloating(false);
    }
    props[Satellite].currentDock = LeftDock;
    props[Satellite].dockPos = 0;
    props[Lnb].currentDock = LeftDock;
    // Keeps Lnb below Satellite, which has just been given position 0. A position of 0 becomes 1,
    // and 2 stays 2.
    props[Lnb].dockPos = std::max(props[Lnb].dockPos, 1);
    props[Transponder].currentDock = SecondLeftDock;
    // All docks leave the window before any is placed, so that the splits in place() start from an
    // empty layout and not from the arrangement being replaced.
    for (QDockWidget *dock : m_docks)
        m_window->removeDockWidget(dock);
    place(props);
}

// Works from the live layout for a docked panel and from m_lastDock for a floating one, which has
// no area of its own. The panel's default dock stands in when nothing has been recorded.
QString DockPanels::currentDockName(Panel panel) const
{
    const auto at = static_cast<std::size_t>(panel);
    QDockWidget *dock = m_docks[at];
    if (dock->isFloating())
        return m_lastDock[at].isEmpty() ? defaults(panel).currentDock : m_lastDock[at];
    const Qt::DockWidgetArea area = m_window->dockWidgetArea(dock);
    if (area != Qt::LeftDockWidgetArea)
        return nameOf(area);
    // The left area holds two columns: a panel right of another left panel
    // sits in the second.
    for (QDockWidget *other : m_docks) {
        // Hidden and floating panels are skipped because their geometry says nothing about the
        // columns now on screen.
        if (other == dock || other->isFloating() || other->isHidden()
            || m_window->dockWidgetArea(other) != Qt::LeftDockWidgetArea)
            continue;
        // QRect::right() is the last pixel inside the rectangle. A panel from x 0 with width 302
        // ends at 301, so one starting at 306 is in the second column, while one stacked below at
        // x 0 is not.
        if (other->geometry().right() < dock->geometry().left())
            return SecondLeftDock;
    }
    return LeftDock;
}

EditorSettings::PanelProperties DockPanels::properties(Panel panel) const
{
    const auto at = static_cast<std::size_t>(panel);
    QDockWidget *dock = m_docks[at];
    // A floating panel shows nothing of its docked place: that stays as read.
    EditorSettings::PanelProperties p = m_read[at];
    p.currentDock = currentDockName(panel);
    // isHidden() rather than !isVisible(): a panel whose main window is not on screen still counts
    // as visible if it was not hidden itself.
    p.visible = !dock->isHidden();
    p.floatingWidth = m_floatingSize[at].width();
    p.floatingHeight = m_floatingSize[at].height();
    if (dock->isFloating())
        return p;
    // A hidden panel keeps the place and size it had when last shown.
    int above = 0;
    // The position is the number of shown panels above this one in the same area with the same
    // left edge. Lnb at top 160 under Satellite at top 0 gets 1, and a panel at the head of the
    // second column gets 0.
    for (QDockWidget *other : m_docks) {
        if (other != dock && !other->isFloating() && !other->isHidden()
            && m_window->dockWidgetArea(other) == m_window->dockWidgetArea(dock)
            && other->geometry().left() == dock->geometry().left()
            && other->geometry().top() < dock->geometry().top())
            ++above;
    }
    p.dockPos = above;
    p.dockedWidth = dock->width();
    p.dockedHeight = dock->height();
    p.splitHeight = dock->height();
    p.splitWidth = dock->width();
    return p;
}

// Reads each panel with its defaults as the fallback and rebuilds the layout only if the settings
// hold a place for at least one panel.
void DockPanels::restore(const QSettings &settings)
{
    bool any = false;
    for (int i = 0; i < PanelCount; ++i) {
        const auto at = static_cast<std::size_t>(i);
        const QString name = panelName(static_cast<Panel>(i));
        m_read[at] = EditorSettings::readPanel(settings, name, defaults(static_cast<Panel>(i)));
        // The CurrentDock key is the sign that a panel was stored. With none present the layout
        // made by the constructor stays untouched, though m_read has still been filled.
        any = any
              || settings.contains(EditorSettings::FormSection + QLatin1Char('/') + name
                                   + QStringLiteral(".CurrentDock"));
    }
    if (!any)
        return;
    // Emptying the window first lets place() build the stored columns without remnants of the
    // default ones.
    for (QDockWidget *dock : m_docks)
        m_window->removeDockWidget(dock);
    place(m_read);
}

// Call it after restore() and once the window has its final size; taken earlier, the layout's own
// adjustments would look like changes by the user. A further call replaces the record.
void DockPanels::settle()
{
    Properties now;
    for (int i = 0; i < PanelCount; ++i)
        now[static_cast<std::size_t>(i)] = properties(static_cast<Panel>(i));
    m_settled = now;
}

// If settle() was never called there is nothing to compare with, and the live values are written
// as they are.
void DockPanels::save(QSettings &settings) const
{
    for (int i = 0; i < PanelCount; ++i) {
        const auto at = static_cast<std::size_t>(i);
        const EditorSettings::PanelProperties now = properties(static_cast<Panel>(i));
        EditorSettings::PanelProperties written = now;
        if (m_settled.has_value()) {
            // The window's layout fits the stored sizes to the room there is,
            // and a hidden panel shows no place at all: a value that has not
            // moved since the start is written as it was read.
            const EditorSettings::PanelProperties &settled = (*m_settled)[at];
            // Works on one member at a time. With a stored width of 302 that the layout cut to
            // 290, an unchanged 290 writes 302 again, while a panel dragged to 350 writes 350. The
            // parameter is generic because the members differ in type.
            const auto keep = [&](auto member) {
                if (now.*member == settled.*member)
                    written.*member = m_read[at].*member;
            };
            using P = EditorSettings::PanelProperties;
            keep(&P::currentDock);
            keep(&P::visible);
            keep(&P::dockPos);
            keep(&P::floatingWidth);
            keep(&P::floatingHeight);
            keep(&P::dockedWidth);
            keep(&P::dockedHeight);
            keep(&P::splitHeight);
            keep(&P::splitWidth);
        }
        EditorSettings::writePanel(settings, panelName(static_cast<Panel>(i)), written);
    }
}

EditorSettings::NamedValues DockPanels::namedValues() const
{
    EditorSettings::NamedValues values;
    for (int i = 0; i < PanelCount; ++i) {
        const auto at = static_cast<std::size_t>(i);
        values.floating[at] = m_docks[at]->isFloating();
        // A floating panel reports its live position, a docked one the position remembered from
        // when it last floated.
        values.position[at] = m_docks[at]->isFloating() ? m_docks[at]->pos() : m_floatingPos[at];
    }
    return values;
}

// Expects the floating sizes to be loaded already, because the named values bring only the
// floating state and the position.
void DockPanels::applyNamedValues(const EditorSettings::NamedValues &values)
{
    for (int i = 0; i < PanelCount; ++i) {
        const auto at = static_cast<std::size_t>(i);
        QDockWidget *dock = m_docks[at];
        // Floating first takes the panel's docked size and place; the stored
        // ones are put back after it.
        const QSize size = m_floatingSize[at];
        const QPoint position = values.position[at];
        if (values.floating[at]) {
            dock->setFloating(true);
            dock->resize(size);
            dock->move(position);
        } else if (dock->isFloating()) {
            dock->setFloating(false);
        }
        // Written for docked panels as well, so that the given position is reported again by
        // namedValues() although the panel does not float now.
        m_floatingSize[at] = size;
        m_floatingPos[at] = position;
    }
}

// Adds controls on each call, so a second call would put a second set on the toolbars.
void DockPanels::bind(vantrel::TDM_7zi &db, TableModel *, CommandRunner *runner)
{
    // Puts a label and its pick list at the end of a toolbar. The trimmed label doubles as the
    // accessible name, since the spaces around it serve only as padding.
    auto add = [runner](QToolBar *bar, const QString &label, BoundPickList *pick, const QString &name,
                        int characters = 6) {
        bar->addWidget(new QLabel(label, bar));
        pick->setObjectName(name);
        pick->setAccessibleName(label.trimmed());
        pick->setCommandRunner(runner);
        pick->setMinimumContentsLength(characters);
        bar->addWidget(pick);
    };
    // Links the satellite's Lnb_Index to the Code of an LNB record, while the list displays the N
    // column.
    auto *lnb = new BoundPickList(db.SatelliteTable_DataSource, QStringLiteral("Lnb_Index"), db.LnbTable,
                                  QStringLiteral("Code"), QStringLiteral("N"), toolBar(Satellite));
    lnb->setPickSource(&db.LnbTable_DataSource);
    lnb->setDropDownColumns({QStringLiteral("N"), QStringLiteral("Diseqc10Name"), QStringLiteral("Diseqc11Name"),
                             QStringLiteral("Freq"), QStringLiteral("LowFreq"), QStringLiteral("HighFreq")},
                            400);
    // An LNB shows as its number: three digits leave the satellite bar room
    // for "Clear LNB" at the panel's docked width.
    add(toolBar(Satellite), QStringLiteral(" LNB "), lnb, QStringLiteral("SatLnbPickList"), 3);
    // Unlike the list above, this one and the next edit the LNB record itself, with their choices
    // taken from the two mode tables.
    add(toolBar(Lnb), QStringLiteral(" Typ LNB "),
        new BoundPickList(db.LnbTable_DataSource, QStringLiteral("Type"), db.TypLNBMode, QStringLiteral("Code"),
                          QStringLiteral("Name"), toolBar(Lnb)),
        QStringLiteral("LnbTypePickList"));
    add(toolBar(Lnb), QStringLiteral("Positioner "),
        new BoundPickList(db.LnbTable_DataSource, QStringLiteral("Positioner"), db.PositionerMode,
                          QStringLiteral("Code"), QStringLiteral("Name"), toolBar(Lnb)),
        QStringLiteral("LnbPositionerPickList"));
}
