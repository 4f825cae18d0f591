#pragma once

#include <QSettings>
#include <QString>
#include <QVariant>

// One settings key, declared once with its type and default. A missing or
// unconvertible entry reads as the default.
template<typename T>
class Setting
{
public:
    Setting(QString key, T defaultValue)
        : m_key(std::move(key))
        , m_default(std::move(defaultValue))
    {
    }

    const QString &key() const { return m_key; }
    const T &defaultValue() const { return m_default; }

    T read(const QSettings &settings) const
    {
        const QVariant v = settings.value(m_key);
        if (!v.isValid() || !v.canConvert<T>())
            return m_default;
        return v.value<T>();
    }

    void write(QSettings &settings, const T &value) const { settings.setValue(m_key, QVariant::fromValue(value)); }

private:
    QString m_key;
    T m_default;
};
