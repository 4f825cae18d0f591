// Rules of the satellite, LNB, transponder, service, group and favourite
// tables: defaults of new records, the two display caches, the delete
// cascades and the position display.
#include <string>

#include "DataModule_7zi.h"

namespace vantrel
{

namespace
{

std::int32_t currentCode(const Table &table)
{
    RecordView r = table.current();
    return r.isNull() ? 0 : r.asInt(0);
}

}  // namespace

void TDM_7zi::installRecordRules()
{
    SatelliteTable.afterInsert = [this](Table &t) {
        t.setInt(SatF::N, t.asInt(SatF::Code) + 1);
        t.setText(SatF::Name, "New_Satellite");
        t.setFloat(SatF::USALS, 0.0);
        t.setInt(SatF::Position, 0);
        t.setInt(SatF::Lnb_Index, 255);
        if (m_display)
            m_display->setStatusValue(1, t.asInt(SatF::N));
    };
    // The caches hold what was posted: a post the unique index refuses
    // must leave them as they were.
    SatelliteTable.afterPost = [this](Table &, RecordView posted) {
        m_satNameCache[posted.asInt(SatF::Code)] = posted.asText(SatF::Name);
    };
    SatelliteTable.afterScroll = [this](Table &t) {
        if (m_display)
            m_display->setSpinValue(SpinEdit::TBXSpinEditItem3, t.recNo());
    };

    LnbTable.afterInsert = [](Table &t) { t.setInt(LnbF::N, t.asInt(LnbF::Code) + 1); };

    TrTable.afterInsert = [this](Table &t) {
        t.setInt(TrF::N, t.asInt(TrF::Code) + 1);
        t.setInt(TrF::SatIdx, currentCode(SatelliteTable));
        t.setInt(TrF::Freq, 0);
        t.setInt(TrF::Sr, 0);
        t.setInt(TrF::Polar, 0);
        t.setBool(TrF::Used, false);
        if (m_display)
            m_display->setStatusValue(3, t.asInt(TrF::N));
    };
    TrTable.afterPost = [this](Table &, RecordView posted) {
        m_tpFreqCache[posted.asInt(TrF::Code)] = posted.asInt(TrF::Freq);
    };
    TrTable.afterScroll = [this](Table &t) {
        if (m_display)
            m_display->setSpinValue(SpinEdit::TBXSpinEditItem4, t.recNo());
    };

    ServiceTable.afterInsert = [this](Table &t) {
        const auto defaults = [&](auto &record) {
            // The new record is pending, so the count is of the records before it.
            record.setInt(SvcF::LogicalChNum, t.recordCount());
            record.setInt(SvcF::N, t.asInt(SvcF::Code) + 1);
            record.setText(SvcF::Name, "New Channel");
            record.setInt(SvcF::SvcId, 0);
            record.setInt(SvcF::PmtPid, 0);
            record.setInt(SvcF::PcrPid, 0);
            record.setInt(SvcF::VideoPid, 0);
            record.setInt(SvcF::AudioPid, 0);
            record.setInt(SvcF::TpIdx, currentCode(TrTable));
            record.setInt(SvcF::FavIdx, 0);
            record.setInt(SvcF::SoundMode, 0);
            record.setInt(SvcF::SoundLevel, 0);
            record.setInt(SvcF::SatIdx, currentCode(SatelliteTable));
        };
        // Every service of a load passes here: where no rule listens to
        // single fields, the defaults go in through one editor.
        if (t.onFieldChange) {
            defaults(t);
        } else {
            Table::Editor record = t.pendingEditor();
            defaults(record);
        }
        if (m_display)
            m_display->setStatusValue(5, t.asInt(SvcF::LogicalChNum));
    };
    ServiceTable.beforeDelete = [this](Table &t) {
        // The favourite entries of a deleted service go with it; the filter
        // stays at this expression until the favourites view sets its own.
        // A search narrowing the favourites must not hide any of them here.
        FavTable.pauseNarrowing();
        FavTable.setFilter("Service_Code = " + std::to_string(t.asInt(SvcF::Code)));
        FavTable.first();
        while (!FavTable.eof())
            FavTable.remove();
        FavTable.resumeNarrowing();
    };
    ServiceTable.afterScroll = [this](Table &t) {
        if (!m_display || t.current().isNull())
            return;
        const std::int32_t n = t.asInt(SvcF::N);
        m_display->setSpinValue(SpinEdit::TBXSpinEditItem1, n);
        m_display->setSpinValue(SpinEdit::TBXSpinEditItem2, n);
    };

    GroupFavTable.afterInsert = [](Table &t) { t.setInt(GroupF::N, t.asInt(GroupF::Code) + 1); };

    FavTable.afterInsert = [this](Table &t) {
        t.setInt(FavF::GroupFav_Code, currentCode(GroupFavTable));
        RecordView service = ServiceTable.current();
        t.setInt(FavF::Service_Code, service.isNull() ? 0 : service.asInt(SvcF::Code));
        t.setInt(FavF::TypCh, service.isNull() ? 0 : service.asInt(SvcF::TypCh));
        // SatName of the service is calculated from this cache; asking the
        // cache itself spares the general path of calculated values.
        t.setText(FavF::SatName, service.isNull() ? std::string() : satNameCache(service.asInt(SvcF::SatIdx)));
    };
    FavTable.beforeDelete = [this](Table &t) {
        // The service is found whatever the service filter shows, so deleting
        // an entry from the favourites view always clears its bit in the mask.
        RecordView service = ServiceTable.findByCode(t.asInt(FavF::Service_Code));
        if (service.isNull())
            return;
        const std::int32_t group = t.asInt(FavF::GroupFav_Code);
        std::uint32_t mask = static_cast<std::uint32_t>(service.asInt(SvcF::FavIdx)) & 0xFFFFu;
        if (group >= 0 && group < 16)
            mask &= ~(1u << group);
        ServiceTable.modifyRecord(service, [mask](Table::Editor &e) {
            e.setInt(SvcF::FavIdx, static_cast<std::int32_t>(mask));
        });
    };
}

}  // namespace vantrel
