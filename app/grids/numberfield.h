#pragma once

#include <QSpinBox>

// A number field of a panel toolbar. It takes any text, so that a text that
// is not a whole number can be reported, and acts only when the entry is
// confirmed (Enter, leaving the field, or an arrow step): typing "12" never
// acts on "1" first. Values set by the program do not count as entries.
class NumberField final : public QSpinBox
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(NumberField)

public:
    explicit NumberField(const QString &name, QWidget *parent = nullptr);

    // Shows value without reporting it as an entry.
    void showValue(int value);
    // Shows text as it stands (also one that is not a number), without
    // reporting it as an entry.
    void showText(const QString &text);

signals:
    // The user confirmed text (the field's text as typed).
    void confirmed(const QString &text);

protected:
    QValidator::State validate(QString &input, int &pos) const override;
    int valueFromText(const QString &text) const override;
    void fixup(QString &input) const override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void stepBy(int steps) override;

private:
    void confirm();
};
