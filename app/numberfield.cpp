/*
 * A number box that takes any text and reports it through the confirmed signal on Enter, on loss
 * of focus or after a step. m_shownText holds the text last shown or confirmed; confirm stays
 * silent while the field still matches it, and clearing it forces the next report.
 */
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
    setMinimumWidth(64);
    m_shownText = text();
}

void NumberField::showValue(int value)
{
    const QSignalBlocker blocker(this);
    setValue(value);
    // Read back because setValue clamps to the range: -5 is shown as 0.
    m_shownText = text();
}

void NumberField::showText(const QString &text)
{
    const QSignalBlocker blocker(this);
    lineEdit()->setText(text);
    m_shownText = text;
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
    // " 42 " gives 42; "12a" or an empty text keeps the present value.
    return ok ? number : value();
}

void NumberField::fixup(QString &) const
{
}

void NumberField::confirm()
{
    const QString entered = text();
    if (entered == m_shownText)
        return;
    // Stored before the signal, so a slot that moves the focus away does not cause a second
    // report.
    m_shownText = entered;
    emit confirmed(entered);
}

void NumberField::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        confirm();
        // A confirmed entry is confirmed again by Enter; the field keeps the text.
        m_shownText.clear();
        event->accept();
        return;
    }
    QSpinBox::keyPressEvent(event);
}

void NumberField::focusOutEvent(QFocusEvent *event)
{
    // Runs before the base class, which may replace the typed text with the number's own.
    confirm();
    QSpinBox::focusOutEvent(event);
}

void NumberField::stepBy(int steps)
{
    QSpinBox::stepBy(steps);
    m_shownText.clear();
    confirm();
}
