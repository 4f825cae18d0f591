#pragma once

#include <QHeaderView>

// Column titles that do not fit end in an ellipsis (the full title is the
// tool tip); the style would only clip them.
class ElidingHeader final : public QHeaderView
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ElidingHeader)

public:
    explicit ElidingHeader(QWidget *parent = nullptr);

protected:
    void initStyleOptionForIndex(QStyleOptionHeader *option, int logicalIndex) const override;
};
