/*
 * Checks how QtDialogs::messageBox divides a text between the box and its details, with numbered
 * lines so that the expected rows follow from LinesShown. Short texts must come back unchanged and
 * without details. A long one must show its first lines and a count of the rest, and keep the
 * whole in the details.
 */
#include <QTest>

#include "qtdialogs.h"
#include "qtestregistry.h"

namespace
{

QString numberedLines(int count)
{
    QString text;
    for (int i = 1; i <= count; ++i)
        text += QStringLiteral("line %1\n").arg(i);
    return text;
}

class MessageBoxTest final : public QObject
{
    Q_OBJECT

private slots:
    void shortTextsAreShownWhole_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("one line") << QStringLiteral("File is saved in /tmp/a.fdu");
        QTest::newRow("a name that looks like markup") << QStringLiteral("\"<b>News</b>\" is not in the file");
        // LinesShown + 1 lines still count as short: a cut text takes LinesShown lines plus one
        // for the count, so cutting here would save no room.
        QTest::newRow("as many lines as fit, with a final break") << numberedLines(QtDialogs::LinesShown + 1);
        QTest::newRow("as many lines as fit, without") << numberedLines(QtDialogs::LinesShown + 1).trimmed();
    }
    void shortTextsAreShownWhole()
    {
        QFETCH(QString, text);
        const auto box = QtDialogs::messageBox(nullptr, QMessageBox::Information, text);
        QCOMPARE(box->text(), text);
        // With automatic detection Qt could take a name with tags in it for rich text and hide the
        // tags.
        QCOMPARE(box->textFormat(), Qt::PlainText);
        QVERIFY(box->detailedText().isEmpty());
    }

    // A summary of a list from another receiver: thousands of lines.
    void longTextsKeepTheirFirstLinesAndTheWholeInTheDetails()
    {
        const QString text = numberedLines(5000);
        const auto box = QtDialogs::messageBox(nullptr, QMessageBox::Critical, text);
        const QStringList shown = box->text().split(QLatin1Char('\n'));
        QCOMPARE(shown.size(), QtDialogs::LinesShown + 1);
        QCOMPARE(shown.first(), QStringLiteral("line 1"));
        QCOMPARE(shown.at(QtDialogs::LinesShown - 1), QStringLiteral("line %1").arg(QtDialogs::LinesShown));
        // The final line break adds no line to the count: if LinesShown were 10, the note would
        // say 4990.
        QCOMPARE(shown.last(), QStringLiteral("... %1 more lines in the details").arg(5000 - QtDialogs::LinesShown));
        QCOMPARE(box->detailedText(), text);
        QCOMPARE(box->icon(), QMessageBox::Critical);
    }
};

}  // namespace

VANTREL_QTEST(MessageBoxTest);

#include "messagebox_test.moc"
