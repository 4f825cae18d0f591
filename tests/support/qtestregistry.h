#pragma once

#include <functional>
#include <memory>

#include <QObject>

// Test classes of one program register here; the shared main runs them all.
using QTestFactory = std::function<std::unique_ptr<QObject>()>;
int registerQTest(QTestFactory factory);

#define VANTREL_QTEST(Class) \
    static const int Class##Registered = registerQTest([] { return std::make_unique<Class>(); })
