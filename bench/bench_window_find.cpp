// A letter typed into the empty search field of the TV page of the largest
// file, timed until the grid shows the services it finds, beside the same
// narrowing of the bare service table. It should fit in one 60 Hz frame.
// The letter is the first of the first TV service's name, so that the
// search always finds something; taking it back is not timed.
#include "bench_window_find.h"

#include <QApplication>
#include <QLineEdit>

#include "datagrid.h"
#include "servicefind.h"
#include "servicepage.h"
#include "text1251.h"
#include "windowbench.h"

namespace vantrel::bench
{

namespace
{

QString firstLetter(const TDM_7zi &db)
{
    const std::string name = cp1251ToUtf8(db.ServiceTable.row(0).asText(SvcF::Name));
    return QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())).left(1).toLower();
}

}  // namespace

void FindAsYouType(benchmark::State &state)
{
    Window w;
    if (!openMaxFile(state, w))
        return;
    const QString letter = firstLetter(*w.db);
    QLineEdit *find = w.window->tvPage()->findField();
    PaintWatch tv(w.window->tvPage()->grid());
    const int all = w.db->ServiceTable.recordCount();
    for (auto _ : state) {
        find->setText(letter);
        paintNow({&tv});
        const int hits = w.db->ServiceTable.recordCount();
        state.PauseTiming();
        find->clear();
        paintNow({&tv});
        state.ResumeTiming();
        if (hits < 1 || hits > all || w.db->ServiceTable.recordCount() != all) {
            state.SkipWithError("the search did not narrow the page");
            break;
        }
    }
}

void FindAsYouType_floor(benchmark::State &state)
{
    Core core;
    if (!core.load(state))
        return;
    const QString letter = firstLetter(core.db);
    const QByteArray text = letter.toUtf8();
    Table &services = core.db.ServiceTable;
    for (auto _ : state) {
        auto find = std::make_shared<const ServiceFind>(core.db, std::string_view(text.constData(), static_cast<std::size_t>(text.size())));
        services.setNarrowing([find](const RecordView &service) { return find->matches(service); });
        state.PauseTiming();
        services.setNarrowing(nullptr);
        state.ResumeTiming();
    }
}

}  // namespace vantrel::bench
