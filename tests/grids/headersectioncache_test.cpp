// Column titles drawn from kept pictures must look exactly as the style
// draws them, pixel for pixel, on the first paint and from the picture.

#include <memory>

#include <QHeaderView>
#include <QImage>
#include <QPainter>
#include <QStyleFactory>
#include <QStyleOptionHeader>
#include <QTest>

#include "headersectioncache.h"
#include "qtestregistry.h"

using namespace Qt::StringLiterals;

namespace
{

// Draws each header section with the style itself and with HeaderSectionCache, then compares the
// two images. The data function supplies one style name per run of the test function. Within a run
// a single cache serves the five sections one after another, and each section is painted twice
// through it, each time on a fresh white canvas.
QImage canvas()
{
    QImage image(260, 40, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has uninitialised pixels: without the fill two canvases could differ before a
    // section is drawn.
    image.fill(Qt::white);
    return image;
}

}  // namespace

class HeaderSectionCacheTest : public QObject
{
    Q_OBJECT

private slots:
    void sectionsLookAsTheStyleDrawsThem_data();
    void sectionsLookAsTheStyleDrawsThem();
};

void HeaderSectionCacheTest::sectionsLookAsTheStyleDrawsThem_data()
{
    QTest::addColumn<QString>("styleName");
    for (const QString &name : {u"Fusion"_s, u"Windows"_s})
        QTest::newRow(name.toLatin1().constData()) << name;
}

void HeaderSectionCacheTest::sectionsLookAsTheStyleDrawsThem()
{
    QFETCH(QString, styleName);
    const std::unique_ptr<QStyle> style(QStyleFactory::create(styleName));
    QVERIFY(style != nullptr);
    QHeaderView header(Qt::Horizontal);
    // The header does not take ownership of the style. The style is declared first, so it is
    // destroyed after the header.
    header.setStyle(style.get());

    struct SectionCase
    {
        QString text;
        QStyle::State state;
        QStyleOptionHeader::SectionPosition position;
        QStyleOptionHeader::SortIndicator sort;
        QSize size;
    };
    const QStyle::State normal = QStyle::State_Enabled | QStyle::State_Active | QStyle::State_Raised;
    const SectionCase cases[] = {
        {u"Name"_s, normal, QStyleOptionHeader::Beginning, QStyleOptionHeader::None, {120, 24}}
        , {u"Частота"_s, normal, QStyleOptionHeader::Middle, QStyleOptionHeader::SortUp, {90, 24}}
        , {u"S…"_s, normal | QStyle::State_MouseOver, QStyleOptionHeader::End, QStyleOptionHeader::SortDown, {30, 24}}
        , {u"SID"_s, normal | QStyle::State_Sunken, QStyleOptionHeader::OnlyOneSection, QStyleOptionHeader::None,
           {60, 30}}
        , {u"Lock"_s, QStyle::State_Raised, QStyleOptionHeader::Middle, QStyleOptionHeader::None, {70, 24}}
    };
    HeaderSectionCache cache;
    for (const SectionCase &section : cases) {
        QStyleOptionHeaderV2 option;
        // initFrom also fills in the state and rectangle from the header widget, so it must run
        // before the section's own values are set.
        option.initFrom(&header);
        option.text = section.text;
        option.state = section.state;
        option.position = section.position;
        option.sortIndicator = section.sort;
        option.textAlignment = Qt::AlignCenter;
        option.orientation = Qt::Horizontal;
        // Away from the origin, so a picture put at the wrong place shows. The widest section
        // covers x 37 to 156, well within the canvas of 260.
        option.rect = QRect(QPoint(37, 5), section.size);

        QImage expected = canvas();
        {
            // The inner block destroys the painter, which ends the painting before the image is
            // compared.
            QPainter painter(&expected);
            style->drawControl(QStyle::CE_Header, &option, &painter, &header);
        }
        // The first paint draws the picture, the second one uses it.
        for (const char *paint : {"first paint", "kept picture"}) {
            QImage painted = canvas();
            {
                QPainter painter(&painted);
                cache.paint(painter, option, header);
            }
            if (painted != expected)
                QFAIL(qPrintable(u"%1 of \"%2\" differs"_s.arg(QLatin1String(paint), section.text)));
        }
    }
}

VANTREL_QTEST(HeaderSectionCacheTest);

#include "headersectioncache_test.moc"
