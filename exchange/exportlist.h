#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vantrel
{

class TDM_7zi;

enum class ExportFormat
{
    Csv  // ,N,,S13.0E-onid-tsid-sid,"Name",DST0|DSR0,flags
    , Txt  // N;Name;onid-tsid-sid
    , Json  // every field of each service, its groups, satellite and transponder
};

std::optional<ExportFormat> exportFormatNamed(std::string_view name);

// The services of the database, TV first then radio, each kind in its
// stored order, as text in UTF-8. In csv and txt a line break in a name is
// written as a space.
std::string exportServices(const TDM_7zi &db, ExportFormat format);

}  // namespace vantrel
