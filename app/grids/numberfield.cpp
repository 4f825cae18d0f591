#include "numberfield.h"

#include <climits>

#include <QKeyEvent>
#include <QLineEdit>
#include <QSignalBlocker>

NumberField::NumberField(const QString &name, QWidget *parent)
    : QSpinBox(parent)
{
    setObjectName(name);
    setAccessibleName(name);
    setRange(0, INT_MAX);
    setKeyboardTracking(false);
    setCorrectionMode(QAbstractSpinBox::CorrectToPreviousValue);
    // Sized for positions, not for the largest integer: the panel toolbars
    // must keep room for their other controls.
    setMinimumWidth(64);
    setMaximumWidth(80);
}

void NumberField::showValue(int value)
{
    // The range bounds what the arrows step through, not what the field
    // reports: a list longer than the range still shows its real number.
    if (value < minimum() || value > maximum()) {
        showText(QString::number(value));
        return;
    }
    // Shown already (a file opened again keeps most places): the spin box
    // would draw itself again all the same.
    if (value == this->value() && !lineEdit()->isModified() && lineEdit()->text() == textFromValue(value))
        return;
    const QSignalBlocker blocker(this);
    setValue(value);
    lineEdit()->setModified(false);
}

void NumberField::showText(const QString &text)
{
    if (!lineEdit()->isModified() && lineEdit()->text() == text)
        return;
    const QSignalBlocker blocker(this);
    lineEdit()->setText(text);
    lineEdit()->setModified(false);
}

QValidator::State NumberField::validate(QString &, int &) const
{
    // Letters too: the move reports what does not convert.
    return QValidator::Acceptable;
}

int NumberField::valueFromText(const QString &text) const
{
    bool ok = false;
    const int number = text.trimmed().toInt(&ok);
    return ok ? number : value();
}

void NumberField::fixup(QString &) const
{
}

void NumberField::confirm()
{
    lineEdit()->setModified(false);
    emit confirmed(text());
}

void NumberField::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        confirm();
        event->accept();
        return;
    }
    QSpinBox::keyPressEvent(event);
}

void NumberField::focusOutEvent(QFocusEvent *event)
{
    // Leaving the field confirms what the user typed, not what was shown.
    if (lineEdit()->isModified())
        confirm();
    QSpinBox::focusOutEvent(event);
}

void NumberField::stepBy(int steps)
{
    QSpinBox::stepBy(steps);
    confirm();
}
