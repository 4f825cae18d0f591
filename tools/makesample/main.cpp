// makesample: writes the demonstration channel database samples/demo.fdu
// from public Enigma2 channel lists plus generated records.
//
// Usage: makesample OUTPUT.fdu LAMEDB [LAMEDB...]
// The first list wins where lists overlap. Exit status: 0 written, 1 failed
// (message on stderr), 2 bad usage.
#include <bit>
#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include "DataModule_7zi.h"
#include "Fdu.h"
#include "lamedb.h"
#include "samplebuilder.h"

namespace
{

// The version text the sample carries in its VersionBlock.
constexpr const char *SampleVersion = "7R0 1.08";

// New timers take their defaults from the clock before the sample sets every
// field; a fixed clock keeps the program from reading the time at all.
class FixedClock final : public vantrel::Clock
{
public:
    vantrel::LocalDateTime now() const override { return {}; }
};

int favouriteMemberships(const vantrel::Table &services)
{
    int count = 0;
    for (int row = 0; row < services.recordCount(); ++row) {
        const auto mask = static_cast<std::uint32_t>(services.row(row).asInt(vantrel::SvcF::FavIdx));
        count += std::popcount(mask & 0xFFFFU);  // bits 16 and up name no group
    }
    return count;
}

int servicesOfKind(const vantrel::Table &services, int typCh)
{
    int count = 0;
    for (int row = 0; row < services.recordCount(); ++row)
        count += services.row(row).asInt(vantrel::SvcF::TypCh) == typCh ? 1 : 0;
    return count;
}

}  // namespace

int main(int argc, char **argv)
{
    if (argc < 3) {
        std::cerr << "usage: makesample OUTPUT.fdu LAMEDB [LAMEDB...]\n";
        return 2;
    }
    try {
        std::vector<makesample::Lamedb> lists;
        for (int i = 2; i < argc; ++i)
            lists.push_back(makesample::readLamedb(argv[i]));

        const FixedClock clock;
        vantrel::TDM_7zi db(nullptr, &clock);
        vantrel::CFdu doc(db);

        db.DetachControls();
        makesample::SampleBuilder builder(db);
        builder.addReceiverSetup();
        const makesample::ImportReport imported = builder.addChannelLists(lists);
        builder.addGeneratedChannels();
        builder.addFavouriteGroups();
        builder.addTimers();
        db.AttachControls();

        // FileSize stays 0: the file ends where its root container ends.
        doc.VersionText = SampleVersion;
        db.ClearFilters();
        db.DetachControls();
        doc.Reset();
        const vantrel::FduSaveOutcome saved = doc.Save(argv[1]);
        db.AttachControls();
        if (!saved.saved()) {
            const std::string why
                = saved.error.empty() ? vantrel::CFdu::ResultMessage(saved.result) : saved.error;
            std::cerr << "makesample: " << argv[1] << " not written: " << why << "\n";
            return 1;
        }

        std::cout << "wrote " << argv[1] << "\n"
                  << "  from the lists: " << imported.transponders << " transponders, " << imported.tvServices
                  << " TV and " << imported.radioServices << " radio services (left out: "
                  << imported.skippedTransponders << " transponders, " << imported.skippedServices
                  << " services)\n"
                  << "  satellites " << db.SatelliteTable.totalRecordCount() << ", LNBs "
                  << db.LnbTable.totalRecordCount() << ", transponders " << db.TrTable.totalRecordCount()
                  << ", services " << db.ServiceTable.totalRecordCount() << " (TV "
                  << servicesOfKind(db.ServiceTable, 1) << ", radio " << servicesOfKind(db.ServiceTable, 0)
                  << "), favourite groups " << db.GroupFavTable.totalRecordCount() << ", favourite entries "
                  << favouriteMemberships(db.ServiceTable) << ", timers " << db.AlarmTable.totalRecordCount()
                  << "\n";
    } catch (const std::exception &e) {
        std::cerr << "makesample: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
