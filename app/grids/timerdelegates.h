#pragma once

#include <memory>

#include <QStyledItemDelegate>

namespace vantrel
{
class DataSource;
class Table;
}

// The timer's type shown as a picture: a play sign for "Play" (0), a red
// dot for "Recording" (1); edited with a pick list of the two.
class TimerTypeDelegate final : public QStyledItemDelegate
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TimerTypeDelegate)

public:
    // types is the value list of the types (not owned, outlives the delegate).
    TimerTypeDelegate(const vantrel::Table &types, QObject *parent = nullptr);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;

private:
    const vantrel::Table &m_types;
};

// The timer's channel picked from a drop-down list of services with the
// columns N, Name, SatName and TpName, 500 pixels wide; writes the
// service's Code.
class ServicePickDelegate final : public QStyledItemDelegate
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ServicePickDelegate)

public:
    // services is the service table (not owned, outlives the delegate).
    explicit ServicePickDelegate(vantrel::Table &services, QObject *parent = nullptr);
    ~ServicePickDelegate() override;

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;

private:
    vantrel::Table &m_services;
};
