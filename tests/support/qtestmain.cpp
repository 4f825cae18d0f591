// Runs every test class registered in the program, each in turn, under one
// QApplication. Command-line options of Qt Test apply to each class;
// VANTREL_QTEST_CLASS=Name runs only that class (so test functions can be named).
#include <vector>

#include <QApplication>
#include <QTest>

#include "qtestregistry.h"

namespace
{

std::vector<QTestFactory> &factories()
{
    static std::vector<QTestFactory> list;
    return list;
}

}  // namespace

int registerQTest(QTestFactory factory)
{
    factories().push_back(std::move(factory));
    return static_cast<int>(factories().size());
}

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    int failures = 0;
    for (const QTestFactory &make : factories()) {
        std::unique_ptr<QObject> test = make();
        const QByteArray only = qgetenv("VANTREL_QTEST_CLASS");
        if (!only.isEmpty() && only != test->metaObject()->className())
            continue;
        failures += QTest::qExec(test.get(), argc, argv);
    }
    return failures == 0 ? 0 : 1;
}
