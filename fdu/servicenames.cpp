/*
 * Gives each service its final name from the loaded name list, so services and names must both be
 * read first; a name is made up where the list has none or a blank one.
 */
#include <string>
#include <string_view>

#include "DataModule_7zi.h"
#include "Fdu.h"
#include "sectionutil.h"
#include "sections.h"

namespace vantrel
{

bool BlankServiceName(std::string_view name)
{
    for (char c : name) {
        if (static_cast<unsigned char>(c) > 32)
            return false;
    }
    return true;
}

void CFdu::ResolveServiceNames()
{
    std::string made;
    m_db.ServiceTable.rewriteRows([&](Table::Editor &e) {
        const RecordView svc = e.view();
        const std::int32_t i = svc.asInt(SvcF::NameIndex);
        std::string_view name;
        int codePage = -1;  // -1: keep what the reader gave
        if (i >= 0 && static_cast<std::size_t>(i) < ServiceNames.size())
            name = ServiceNames[static_cast<std::size_t>(i)];
        if (!BlankServiceName(name)) {
            // name[0] exists, as an empty name counts as blank. A first byte below 10 is a code
            // page, not text: byte 5 followed by "News" gives code page 5 and the name "News".
            const unsigned char c = static_cast<unsigned char>(name[0]);
            if (c < 10) {
                codePage = c;
                name.remove_prefix(1);
            }
        } else {
            made = "SVC_" + std::to_string(svc.asInt(SvcF::SvcId));
            name = made;
        }
        e.setText(SvcF::Name, name);
        if (codePage >= 0)
            e.setInt(SvcF::CodePage, codePage);
        return true;
    });
}

}  // namespace vantrel
