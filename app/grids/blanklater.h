#pragma once

#include <functional>
#include <utility>

#include <QObject>
#include <QTimer>

// The blank state of a control bound to a table's current record, once its
// data source stops following the table: shown from the next event-loop
// round, unless the control shows a record again first. Opening a file
// detaches, fills and follows the tables in one command, and the control
// need not go blank and back for it.
class BlankLater
{
public:
    // Runs showBlank at the next event-loop round, once however often it is
    // asked before then; control is the one that owns this and showBlank.
    void request(QObject *control, std::function<void()> showBlank)
    {
        if (std::exchange(m_pending, true))
            return;
        QTimer::singleShot(0, control, [this, show = std::move(showBlank)] {
            if (m_pending)
                show();
        });
    }
    // The control showed what it shows now: a blank asked for is dropped.
    void drop() { m_pending = false; }

private:
    bool m_pending = false;
};
