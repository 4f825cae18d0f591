// The dish side of the sample receiver: LNB configurations and satellites.
#include <stdexcept>

#include "DataModule_7zi.h"
#include "receivername.h"
#include "samplebuilder.h"
#include "satelliteplan.h"

namespace makesample
{

using namespace vantrel;

namespace
{

constexpr std::size_t SatelliteNameBytes = 32;

// Codes of the value lists TypLNBMode and PositionerMode.
constexpr std::int32_t SingleLnb = 0;
constexpr std::int32_t UniversalLnb = 1;
constexpr std::int32_t PositionerOff = 0;
constexpr std::int32_t PositionerDiseqc12 = 1;
constexpr std::int32_t PositionerUsals = 2;

// Returns the new configuration's Code.
std::int32_t appendLnb(Table &lnbs, const SatelliteSpec &sat)
{
    lnbs.append();
    const std::int32_t code = lnbs.asInt(LnbF::Code);
    switch (sat.band) {
    case Band::KuCircular:
        lnbs.setInt(LnbF::Type, SingleLnb);
        lnbs.setInt(LnbF::Freq, 10750);
        break;
    case Band::C:
        lnbs.setInt(LnbF::Type, SingleLnb);
        lnbs.setInt(LnbF::Freq, 5150);
        break;
    case Band::Ku:
        lnbs.setInt(LnbF::Type, UniversalLnb);
        lnbs.setInt(LnbF::LowFreq, 9750);
        lnbs.setInt(LnbF::HighFreq, 10600);
        break;
    }
    lnbs.setInt(LnbF::Diseqc10, sat.switchPort);
    switch (sat.mount) {
    case Mount::Fixed:
        lnbs.setInt(LnbF::Positioner, PositionerOff);
        break;
    case Mount::Motor12:
        lnbs.setInt(LnbF::Positioner, PositionerDiseqc12);
        break;
    case Mount::MotorUsals:
        lnbs.setInt(LnbF::Positioner, PositionerUsals);
        break;
    }
    lnbs.setBool(LnbF::LnbPower, true);
    lnbs.setBool(LnbF::Used, true);
    lnbs.post();
    return code;
}

}  // namespace

void SampleBuilder::addReceiverSetup()
{
    Table &lnbs = m_db.LnbTable;
    Table &sats = m_db.SatelliteTable;
    for (const SatelliteSpec &plan : SatellitePlan) {
        const std::int32_t lnb = appendLnb(lnbs, plan);

        sats.append();
        const std::int32_t code = sats.asInt(SatF::Code);
        sats.setText(SatF::Name, receiverText(plan.name, SatelliteNameBytes));
        // The receiver keeps tenths of a degree; tenths / 10.0 is the value it
        // reads back, so saving gives the same tenths again.
        sats.setFloat(SatF::USALS, plan.tenths / 10.0);
        sats.setInt(SatF::Position, plan.motorPosition);
        sats.setInt(SatF::Lnb_Index, lnb);
        sats.post();
        if (!m_satelliteByPosition.emplace(plan.tenths, code).second)
            throw std::runtime_error("two satellites at position " + std::to_string(plan.tenths));
    }
}

}  // namespace makesample
